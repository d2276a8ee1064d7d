#!/usr/bin/python3
"""Generates the reference files of tests/data/molecule, in double precision:

- geometry.txt: bond lengths, bond angles and signed dihedral angles of random four-atom
  geometries, computed by gemmi (python3-gemmi);
- rotations.txt: vectors turned by the composition of two axis-angle rotations, computed with
  Rodrigues' rotation matrices in numpy (python3-numpy).

Run once with Debian's python3 (the build and CI need neither package):
    /usr/bin/python3 tools/make_molecule_geometry_fixture.py tests/data/molecule

Each line of geometry.txt holds the Cartesian coordinates of atoms 1 to 4 (12 numbers, exactly representable as
floats, so the program reads the same points), then |a1 a2|, the angle a1-a2-a3 and the dihedral
angle a1-a2-a3-a4 in radians. The dihedral has the IUPAC sign: looking along a2 -> a3, positive
when a1 must turn clockwise to eclipse a4. The first rows are the four textbook conformations at
+60, -60, +120 and -120 degrees; the rest are random, with no three atoms nearly collinear.
"""

import math
import sys

import gemmi
import numpy as np


def as_float32(values):
    return [float(np.float32(v)) for v in values]


def textbook(dihedral_deg):
    # a2 at the origin, a3 on +x, a1 in the xy plane; a4 turned about x by the dihedral.
    t = math.radians(dihedral_deg)
    a1 = (-0.5, 1.2, 0.0)
    a2 = (0.0, 0.0, 0.0)
    a3 = (1.5, 0.0, 0.0)
    a4 = (2.0, 1.2 * math.cos(t), 1.2 * math.sin(t))
    return a1 + a2 + a3 + a4


def far_from_collinear(p):
    a = [np.array(p[3 * i:3 * i + 3]) for i in range(4)]
    for i, j, k in ((0, 1, 2), (1, 2, 3)):
        u = a[i] - a[j]
        v = a[k] - a[j]
        s = np.linalg.norm(np.cross(u, v)) / (np.linalg.norm(u) * np.linalg.norm(v))
        if s < 0.2 or np.linalg.norm(u) < 0.5 or np.linalg.norm(v) < 0.5:
            return False
    return True


def rodrigues(angle, axis):
    n = np.array(axis) / np.linalg.norm(axis)
    k = np.array([[0.0, -n[2], n[1]], [n[2], 0.0, -n[0]], [-n[1], n[0], 0.0]])
    return np.eye(3) + math.sin(angle) * k + (1.0 - math.cos(angle)) * (k @ k)


def write_rotations(path, rng):
    # Each line: angle and axis of a, angle and axis of b (axes not normalised), a vector v, then
    # Ra Rb v: the vector turned first by b, then by a.
    with open(path, "w") as out:
        out.write("# angleA axisA(3) angleB axisB(3) v(3) RaRbv(3) (numpy %s, radians)\n"
                  % np.__version__)
        for _ in range(24):
            angle_a, angle_b = as_float32(rng.uniform(-math.pi, math.pi, 2))
            axis_a = as_float32(rng.uniform(-2.0, 2.0, 3))
            axis_b = as_float32(rng.uniform(-2.0, 2.0, 3))
            v = as_float32(rng.uniform(-5.0, 5.0, 3))
            turned = rodrigues(angle_a, axis_a) @ rodrigues(angle_b, axis_b) @ np.array(v)
            row = [angle_a] + axis_a + [angle_b] + axis_b + v
            out.write(" ".join("%.9g" % x for x in row))
            out.write(" " + " ".join("%.9f" % x for x in turned) + "\n")


def main(folder):
    rng = np.random.default_rng(20240509)
    cases = [textbook(d) for d in (60.0, -60.0, 120.0, -120.0)]
    while len(cases) < 64:
        p = rng.uniform(-3.0, 3.0, 12)
        if far_from_collinear(p):
            cases.append(tuple(p))
    with open(folder + "/geometry.txt", "w") as out:
        out.write("# x1 y1 z1 x2 y2 z2 x3 y3 z3 x4 y4 z4 length12 angle123 dihedral1234 "
                  "(gemmi %s, radians)\n" % gemmi.__version__)
        for case in cases:
            c = as_float32(case)
            a = [gemmi.Position(*c[3 * i:3 * i + 3]) for i in range(4)]
            length = a[0].dist(a[1])
            angle = gemmi.calculate_angle(a[0], a[1], a[2])
            dihedral = gemmi.calculate_dihedral(a[0], a[1], a[2], a[3])
            out.write(" ".join("%.9g" % v for v in c))
            out.write(" %.9f %.9f %.9f\n" % (length, angle, dihedral))
    write_rotations(folder + "/rotations.txt", rng)


if __name__ == "__main__":
    main(sys.argv[1])
