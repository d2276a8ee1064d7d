#!/usr/bin/python3
"""Structure-factor update speed against cctbx's direct summation, on the same structure and
reflection list, in one invocation so that the ratio holds on a noisy machine.

    tools/struct_factor_speed_vs_cctbx.py BUILD_DIR [CASE ...]

For each case (a, b, c, d of bench/bench_trial.cpp; default a c d) the benchmark writes its
crystal and reflections and times its own update; cctbx then computes the same structure factors
(algorithm "direct", every atom, all reflections) and the script prints both rates and their
ratio. Needs python3-cctbx; not run in CI.
"""
import os
import subprocess
import sys
import tempfile
import time

from cctbx import crystal, miller, sgtbx, xray
from cctbx.array_family import flex


def read_dump(path):
    cell, hall, atoms, hkl = None, None, [], []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words[0] == "cell":
                cell = tuple(float(w) for w in words[1:7])
            elif words[0] == "hall":
                hall = " ".join(words[1:])
            elif words[0] == "atom":
                atoms.append((words[1], tuple(float(w) for w in words[2:5]), float(words[5]),
                              float(words[6])))
            elif words[0] == "hkl":
                hkl.append(tuple(int(round(float(w))) for w in words[1:4]))
    return cell, hall, atoms, hkl


def cctbx_updates_per_second(cell, hall, atoms, hkl):
    symmetry = crystal.symmetry(unit_cell=cell, space_group_info=sgtbx.space_group_info(
        symbol="Hall: " + hall))
    scatterers = flex.xray_scatterer()
    for i, (element, site, occupancy, biso) in enumerate(atoms):
        scatterers.append(xray.scatterer(label="%s%d" % (element, i), site=site,
                                         occupancy=occupancy, b=biso, scattering_type=element))
    structure = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
    indices = miller.set(symmetry, flex.miller_index(hkl), anomalous_flag=False)
    # Like one trial: a coordinate moves, then every structure factor is recomputed.
    nb, start = 0, time.perf_counter()
    delta = 1e-3
    while time.perf_counter() - start < 2.0:
        site = list(structure.scatterers()[0].site)
        site[0] += delta
        delta = -delta
        structure.scatterers()[0].site = tuple(site)
        f = indices.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
        intensities = flex.norm(f.data())
        nb += 1
    assert intensities.size() == len(hkl)
    return nb / (time.perf_counter() - start)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = os.path.join(sys.argv[1], "bench", "bench_trial")
    cases = sys.argv[2:] or ["a", "c", "d"]
    with tempfile.TemporaryDirectory() as tmp:
        for case in cases:
            dump = os.path.join(tmp, case + ".txt")
            out = subprocess.run([bench, "sf-dump", case, dump], check=True, capture_output=True,
                                 text=True).stdout
            ours = float(out.split("updates_per_second")[1].split()[0])
            cell, hall, atoms, hkl = read_dump(dump)
            reference = cctbx_updates_per_second(cell, hall, atoms, hkl)
            print("case %s: %d atoms, %d reflections: ours %.0f updates/s, cctbx direct %.1f "
                  "updates/s, ratio %.1f" % (case, len(atoms), len(hkl), ours, reference,
                                              ours / reference))


if __name__ == "__main__":
    main()
