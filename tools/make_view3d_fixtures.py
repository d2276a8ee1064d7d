#!/usr/bin/python3
"""Writes tests/data/gui/view3d/blob.grd: a Fourier map of a cubic cell, 20 nodes a side, holding
v = 2 exp(-r^2 / (2 0.15^2)) with r the fractional distance to the cell centre. Its contour at 1
is the sphere of fractional radius 0.15 sqrt(2 ln 2) = 0.1766 around (1/2, 1/2, 1/2)."""
from pathlib import Path

import numpy as np

N = 20
SIGMA = 0.15


def main():
    f = np.arange(N) / N
    x, y, z = np.meshgrid(f, f, f, indexing="ij")  # x slowest, z fastest, as the file lists them
    r2 = (x - 0.5) ** 2 + (y - 0.5) ** 2 + (z - 0.5) ** 2
    v = 2 * np.exp(-r2 / (2 * SIGMA ** 2))
    lines = ["Gaussian blob at the centre of the cell", "10 10 10 90 90 90", "%d %d %d" % (N, N, N)]
    flat = v.ravel()
    for i in range(0, flat.size, 8):
        lines.append(" ".join("%.6g" % value for value in flat[i:i + 8]))
    out = Path(__file__).resolve().parent.parent / "tests/data/gui/view3d/blob.grd"
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
