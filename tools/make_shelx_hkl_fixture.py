#!/usr/bin/env python3
"""Writes a reflection file laid out as SHELX writes HKLF 4 (FORMAT(3I4,2F8.2,I4): h, k, l,
Fo^2, sigma, batch), with indices whose columns touch, the 0 0 0 terminator and what SHELX may
put after it; and beside it the same reflections as plain blank-separated numbers."""
import os
import random

here = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "diffraction", "single_crystal")
random.seed(4)
rows = [(1, -10, -11, 123.4, 5.6), (-12, -3, 100, 0.5, 0.12), (0, 0, 1, -3.25, 1.5),
        (-100, -100, -100, 99999.99, 12.34)]
for _ in range(20):
    rows.append((random.randint(-30, 30), random.randint(-30, 30), random.randint(-30, 30),
                 round(random.uniform(-5, 5000), 2), round(random.uniform(0.1, 50), 2)))
with open(os.path.join(here, "shelx_hklf4.hkl"), "w") as f:
    for i, (h, k, l, fo, s) in enumerate(rows):
        f.write("%4d%4d%4d%8.2f%8.2f%4d\n" % (h, k, l, fo, s, 1 + i % 2))
    f.write("%4d%4d%4d%8.2f%8.2f%4d\n" % (0, 0, 0, 0, 0, 0))
    f.write("TITL written after the terminator\n")
with open(os.path.join(here, "shelx_hklf4_plain.txt"), "w") as f:
    for h, k, l, fo, s in rows:
        f.write("%d %d %d %.2f %.2f\n" % (h, k, l, fo, s))
