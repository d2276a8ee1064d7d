#!/usr/bin/python3
"""Writes tests/data/crystal/global_scattering_power.txt: the orientation-averaged |F| of a small
Z-matrix fragment, computed with cctbx's direct structure factors, for the test of the global
scattering power.

The fragment (C, O and two H, one of them placed by a dihedral angle) is built in the scatterer's
frame (row 0 at the origin, row 1 on x, row 2 in the xy plane, row 3 by its bond, angle and
dihedral), turned by M = Rchi Rphi Rpsi for Chi, Phi and Psi each in i pi/8, i = -4 .. 4, put in
an oblique P1 cell, and its structure factor computed by cctbx (wk1995 form factors, H being
the isolated atom "Hiso" as in the library's tables, isotropic B = 1, no resonant terms) for a
few reflections. The average weights each orientation by cos(Phi).

    /usr/bin/python3 tools/gen_global_scattering_power.py [repository root]
"""

import math
import os
import subprocess
import sys

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.eltbx import xray_scattering
from cctbx.array_family import flex

CELL = (7.0, 8.0, 9.0, 80.0, 97.0, 109.0)
# symbol, bond atom, bond length, angle atom, bond angle, dihedral atom, dihedral angle
# (0-based references, angstrom, degrees)
FRAGMENT = [
    ("C", 0, 0.0, 0, 0.0, 0, 0.0),
    ("O", 0, 1.43, 0, 0.0, 0, 0.0),
    ("H", 1, 0.96, 0, 108.5, 0, 0.0),
    ("H", 0, 1.09, 1, 110.0, 2, 60.0),
]
BISO = 1.0
HKL = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, -1, 2), (2, 1, -1), (3, 0, 2),
       (-2, 3, 1), (4, -2, 3), (1, 5, -3), (6, 2, -5)]


def version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                         capture_output=True, text=True)
    return out.stdout.strip() or "unknown version"


def rotation(phi, chi, psi):
    c, s = math.cos, math.sin
    rphi = np.array([[c(phi), -s(phi), 0], [s(phi), c(phi), 0], [0, 0, 1]])
    rchi = np.array([[c(chi), 0, -s(chi)], [0, 1, 0], [s(chi), 0, c(chi)]])
    rpsi = np.array([[1, 0, 0], [0, c(psi), -s(psi)], [0, s(psi), c(psi)]])
    return rchi @ rphi @ rpsi


def local_positions():
    xyz = [np.zeros(3), np.array([FRAGMENT[1][2], 0.0, 0.0])]
    _, b, r, _, t, _, _ = FRAGMENT[2]
    t = math.radians(t)
    x = r * math.cos(t) if b == 0 else xyz[1][0] - r * math.cos(t)
    xyz.append(np.array([x, r * math.sin(t), 0.0]))
    for _, b, r, a, t, d, p in FRAGMENT[3:]:
        t, p = math.radians(t), math.radians(p)
        bc = xyz[b] - xyz[a]
        bc /= np.linalg.norm(bc)
        n = np.cross(xyz[a] - xyz[d], bc)
        n /= np.linalg.norm(n)
        m = np.cross(n, bc)
        xyz.append(xyz[b] - r * math.cos(t) * bc + r * math.sin(t) * (math.cos(p) * m +
                                                                     math.sin(p) * n))
    return xyz


def orthonormalisation(a, b, c, alpha, beta, gamma):
    """The unit cell's fractional-to-orthonormal matrix: x along a, b in the xy plane."""
    alpha, beta, gamma = (math.radians(v) for v in (alpha, beta, gamma))
    f = math.sqrt(1 - math.cos(alpha) ** 2 - math.cos(beta) ** 2 - math.cos(gamma) ** 2
                  + 2 * math.cos(alpha) * math.cos(beta) * math.cos(gamma))
    c_star = math.sin(gamma) / (c * f)
    alpha_star = math.acos((math.cos(beta) * math.cos(gamma) - math.cos(alpha))
                           / (math.sin(beta) * math.sin(gamma)))
    return np.array([[a, b * math.cos(gamma), c * math.cos(beta)],
                     [0, b * math.sin(gamma), -c * math.sin(beta) * math.cos(alpha_star)],
                     [0, 0, 1 / c_star]])


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    symmetry = crystal.symmetry(unit_cell=CELL, space_group_symbol="P1")
    cell = symmetry.unit_cell()
    # The fragment must sit in the cell as the library puts it.
    assert np.allclose(np.array(cell.orthogonalization_matrix()).reshape(3, 3),
                       orthonormalisation(*CELL), atol=1e-12)
    indices = flex.miller_index(HKL)
    mset = miller.set(symmetry, indices, anomalous_flag=True)
    local = local_positions()
    total = np.zeros(len(HKL))
    weight_sum = 0.0
    for i in range(-4, 5):
        for j in range(-4, 5):
            for k in range(-4, 5):
                phi = j * math.pi / 8
                m = rotation(phi, i * math.pi / 8, k * math.pi / 8)
                scatterers = flex.xray_scatterer()
                for (symbol, *_), q in zip(FRAGMENT, local):
                    frac = cell.fractionalize(tuple(m @ q + np.array([1.0, 2.0, 3.0])))
                    scatterers.append(xray.scatterer(label=symbol, site=frac,
                                                     u=BISO / (8 * math.pi ** 2),
                                                     scattering_type=symbol))
                structure = xray.structure(crystal_symmetry=symmetry, scatterers=scatterers)
                # The library's H is the isolated atom, wk1995's "Hiso".
                structure.scattering_type_registry(
                    table="wk1995", custom_dict={"H": xray_scattering.wk1995("Hiso", True).fetch()})
                f = mset.structure_factors_from_scatterers(structure, algorithm="direct").f_calc()
                total += np.abs(f.data().as_numpy_array()) * math.cos(phi)
                weight_sum += math.cos(phi)
    stol = cell.stol(indices)
    lines = [
        "# Generated by tools/gen_global_scattering_power.py with python3-cctbx %s."
        % version("python3-cctbx"),
        "# cell a b c alpha beta gamma (degrees); row symbol b r a theta d tau (0-based,",
        "# angstrom, degrees); then h k l sin(theta)/lambda and the averaged |F|.",
        "cell %g %g %g %g %g %g" % CELL,
    ]
    for row in FRAGMENT:
        lines.append("row %s %d %.9g %d %.9g %d %.9g" % row)
    for hkl, s, f in zip(HKL, stol, total / weight_sum):
        lines.append("%d %d %d %.9g %.9g" % (hkl + (s, f)))
    path = os.path.join(root, "tests", "data", "crystal", "global_scattering_power.txt")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
