#!/usr/bin/python3
"""Writes the brute-force reference of the crystal's distance table test.

For six cells where a nearest image taken axis by axis is not enough (2H-MoS2, a hexagonal and a
rhombohedral cell, monoclinic with beta = 120 degrees, a triclinic cell and a cell with an edge
shorter than the cutoff), every image of every atom (each of gemmi's symmetry operations with
every lattice shift in -4..4) is measured from each atom; the image that is the atom itself is
left out, and every distance up to the cutoff (plus a small band, for the rounding at the edge)
is written. From the same distances come the dynamical occupancy correction of each atom
(overlap distance 1 A, merge distance 0.1 A) and the anti-bump cost with the case's distances
(atoms of one element may overlap, of two elements not; an atom's own images may overlap).

Needs the Debian packages python3-gemmi and python3-numpy. Run from the repository root:
    tools/dist_table_reference.py
It rewrites tests/data/crystal/dist_table.txt.
"""

import itertools
import math
import os
import sys

import gemmi
import numpy

BAND = 0.01
SHIFTS = numpy.array(list(itertools.product(range(-4, 5), repeat=3)), dtype=float)

CASES = [
    {
        "name": "MoS2",
        "cell": (3.160, 3.160, 12.294, 90, 90, 120),
        "spacegroup": "P 63/m m c",
        "cutoff": 3.5,
        "atoms": [("Mo1", "Mo", 1 / 3, 2 / 3, 0.25), ("S1", "S", 1 / 3, 2 / 3, 0.621)],
        "antibump": [("Mo", "Mo", 3.3), ("S", "S", 3.3), ("Mo", "S", 2.6)],
    },
    {
        "name": "hexagonal",
        "cell": (6.3, 6.3, 2.9, 90, 90, 120),
        "spacegroup": "P 6/m",
        "cutoff": 3.5,
        "atoms": [("Ca1", "Ca", 0.31, 0.12, 0.25), ("O1", "O", 0.05, 0.42, 0.03)],
        "antibump": [("O", "O", 2.5), ("Ca", "O", 2.3), ("Ca", "Ca", 3.4)],
    },
    {
        "name": "rhombohedral",
        "cell": (5.0, 5.0, 5.0, 50, 50, 50),
        "spacegroup": "R -3 m:R",
        "cutoff": 3.5,
        "atoms": [("Si1", "Si", 0.1, 0.1, 0.1), ("O1", "O", 0.3, 0.05, 0.62)],
        "antibump": [("Si", "O", 1.5), ("O", "O", 2.4), ("Si", "Si", 3.0)],
    },
    {
        "name": "monoclinic",
        "cell": (5.2, 6.1, 7.3, 90, 120, 90),
        "spacegroup": "P 1 21/c 1",
        "cutoff": 3.5,
        "atoms": [
            ("C1", "C", 0.12, 0.3, 0.71),
            ("N1", "N", 0.9, 0.05, 0.02),
            ("O1", "O", 0.5, 0.5, 0.5),
        ],
        "antibump": [("C", "N", 2.8), ("O", "O", 3.2), ("C", "C", 3.0), ("N", "O", 3.3)],
    },
    {
        "name": "triclinic",
        "cell": (4.1, 5.3, 6.2, 75, 100, 110),
        "spacegroup": "P -1",
        "cutoff": 3.5,
        "atoms": [
            ("C1", "C", 0.1, 0.2, 0.3),
            ("O1", "O", 0.02, 0.98, 0.51),
            ("N1", "N", 0.5, 0.0, 0.0),
        ],
        "antibump": [("C", "O", 2.9), ("N", "N", 3.3), ("C", "C", 3.2), ("O", "N", 3.4)],
    },
    {
        "name": "short-edge",
        "cell": (2.6, 7.0, 9.0, 90, 90, 90),
        "spacegroup": "P 21 21 21",
        "cutoff": 3.5,
        "atoms": [("C1", "C", 0.1, 0.2, 0.3), ("O1", "O", 0.6, 0.27, 0.41)],
        "antibump": [("C", "C", 3.0), ("C", "O", 2.9), ("O", "O", 2.7)],
    },
]


def contacts(case):
    """For each pair of atoms (i, c), the sorted distances from atom i to every image of c."""
    cell = gemmi.UnitCell(*case["cell"])
    orth = numpy.array(cell.orth.mat.tolist())
    ops = gemmi.find_spacegroup_by_name(case["spacegroup"]).operations()
    atoms = case["atoms"]
    table = {}
    for i, a in enumerate(atoms):
        ref = numpy.array(a[2:5])
        for c, b in enumerate(atoms):
            images = numpy.array([op.apply_to_xyz(list(b[2:5])) for op in ops])
            all_images = (images[:, None, :] + SHIFTS[None, :, :]).reshape(-1, 3)
            d = numpy.sort(numpy.linalg.norm((all_images - ref) @ orth.T, axis=1))
            if c == i:
                d = d[1:]  # the atom itself
            table[i, c] = d[d <= case["cutoff"] + BAND]
    return table, len(ops)


def occupancy_corrections(case, table):
    out = []
    for i, a in enumerate(case["atoms"]):
        s = 0.0
        for c, b in enumerate(case["atoms"]):
            if b[1] != a[1]:
                continue
            for d in table[i, c]:
                if d < 1.0:
                    s += abs((1.0 - max(d - 0.1, 0.0) - 0.1) / 0.9)
        out.append(1 / (1 + s))
    return out


def anti_bump_cost(case, table, nb_sym):
    dist = {}
    for e1, e2, d in case["antibump"]:
        dist[e1, e2] = dist[e2, e1] = d
    cost = 0.0
    for i, a in enumerate(case["atoms"]):
        for c, b in enumerate(case["atoms"]):
            limit = dist.get((a[1], b[1]))
            if limit is None:
                continue
            for d in table[i, c]:
                if d > limit:
                    continue
                r = d / limit
                if a[1] == b[1] or c == i:
                    v = 5 * math.sin(math.pi * r)
                else:
                    v = 10 * math.tan(math.pi / 2 * min(1 - r, 0.99))
                cost += v * v
    return cost * nb_sym


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out_path = os.path.join(root, "tests", "data", "crystal", "dist_table.txt")
    lines = ["# Written by tools/dist_table_reference.py: brute force with gemmi and numpy."]
    for case in CASES:
        table, nb_sym = contacts(case)
        lines.append("case %s" % case["name"])
        lines.append("cell %g %g %g %g %g %g" % case["cell"])
        lines.append("spacegroup %s" % case["spacegroup"])
        lines.append("cutoff %g" % case["cutoff"])
        corrections = occupancy_corrections(case, table)
        for (label, element, x, y, z), corr in zip(case["atoms"], corrections):
            lines.append("atom %s %s %.9f %.9f %.9f %.6f" % (label, element, x, y, z, corr))
        for e1, e2, d in case["antibump"]:
            lines.append("antibump %s %s %g" % (e1, e2, d))
        lines.append("antibumpcost %.6f" % anti_bump_cost(case, table, nb_sym))
        for (i, c), d in sorted(table.items()):
            lines.append("contacts %d %d %s" % (i, c, " ".join("%.5f" % x for x in d)))
        lines.append("end")
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", out_path, file=sys.stderr)


if __name__ == "__main__":
    main()
