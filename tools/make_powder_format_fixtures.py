#!/usr/bin/python3
"""Writes one small observed powder-pattern file per import format.

Every file holds the same pattern: 101 points from 10 to 12 degrees by 0.02, intensity
I_i = 100 + 3 i and, where the format carries them, sigma_i = 10 + 0.1 i. A few values are
written the way real files sometimes write them, to show that each is read right:
- fullprof4.dat: the intensity of point 3 is a blank field (0), that of point 5 is -12.5 and
  that of point 7 is written with an exponent (1.21E+02 = 121); the last pair of lines holds
  one value.
- llbg42.dat: fields "aabbbbbb" with a = 2 detectors (sigma = sqrt(I / 2)), except point 4
  (a = 1, sigma = sqrt(I)) and point 9 (a = 0: not measured).

Needs nothing beyond Python. Run from the repository root:
    tools/make_powder_format_fixtures.py
It rewrites tests/data/diffraction/powder/*.
"""

import os

NB = 101
MIN, STEP, MAX = 10.0, 0.02, 12.0
OUT = os.path.join("tests", "data", "diffraction", "powder")


def intensity(i):
    return 100 + 3 * i


def sigma(i):
    return 10 + 0.1 * i


def rows(values, per_line, fmt):
    lines = []
    for start in range(0, len(values), per_line):
        lines.append("".join(fmt(v) for v in values[start:start + per_line]))
    return lines


def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def free(values, per_line=10, fmt="{:8.1f}"):
    return rows(values, per_line, lambda v: fmt.format(v))


def main():
    os.makedirs(OUT, exist_ok=True)
    obs = [intensity(i) for i in range(NB)]
    sig = [sigma(i) for i in range(NB)]

    write("fullprof.dat", ["  10.0000   0.0200  12.0000  simulated pattern for the import tests"]
          + free(obs, fmt="{:8d}"))

    fields = ["{:8.1f}".format(v) for v in obs]
    fields[3] = " " * 8
    fields[5] = "   -12.5"
    fields[7] = "1.21E+02"
    sigma_fields = ["{:8.2f}".format(v) for v in sig]
    lines = ["   10.000    0.020   12.000 a title of any length " + "x" * 150]
    for start in range(0, NB, 10):
        lines.append("".join(fields[start:start + 10]))
        lines.append("".join(sigma_fields[start:start + 10]))
    write("fullprof4.dat", lines)

    write("psi_dmc.dat", ["HRPT, simulated pattern for the import tests",
                          "lambda=  1.49400, T=   0.000, dT=  0.000, Date=2024-01-01 00:00:00",
                          "  10.000   0.020  12.000 18000000., sample=\"test\""]
          + free(obs, fmt="{:8d}.") + free(sig, fmt="{:8.2f}")
          + [" Filelist='none'", " a4=10.0; Npkt=101"])

    write("ill_d1a.dat", ["D1A  Title: 1.9114 A  simulated pattern",
                          "     Ident:           1 to  2",
                          "1.9114 A  simulated pattern                                    2theta",
                          "   101     -1.000   100.018    1  100000.0       0.0",
                          "   10.0000    0.0200   12.0000"]
          + free(obs, fmt="{:8.1f}") + free(sig, fmt="{:8.2f}"))

    write("xdd.xdd", ["simulated pattern for the import tests",
                      "10.0 0.02 12.0 1.0 1.54056 0.0"] + free(obs, fmt="{:8d}"))

    write("sietronics.cpi", ["SIETRONICS XRD SCAN", "10.00", "12.00", "0.02", "Cu",
                             "1.54056", "01-Jan-2024", "0.5", "simulated pattern", "SCANDATA"]
          + [str(v) for v in obs])

    detectors = [2] * NB
    detectors[4] = 1
    detectors[9] = 0
    g42 = ["{:2d}{:6d}".format(detectors[i], obs[i]) for i in range(NB)]
    lines = ["LLB G4.2 simulated pattern for the import tests",
             "  1  0  0.02  0  0  0  10.0  0  0  0  0 rest of the grid line"]
    for start in range(0, NB, 10):
        lines.append("".join(g42[start:start + 10]))
    lines.append("   -1000")
    write("llbg42.dat", lines)

    tth = [MIN + i * STEP for i in range(NB)]
    write("two_theta_obs_sigma.xys", ["2theta intensity sigma"]
          + ["{:.3f} {} {:.2f}".format(tth[i], obs[i], sig[i]) for i in range(NB)])
    write("two_theta_obs.xy", ["2theta intensity"]
          + ["{:.3f} {}".format(tth[i], obs[i]) for i in range(NB)])


if __name__ == "__main__":
    main()
