#!/usr/bin/python3
"""Writes the Fourier maps of tests/data/gui/view3d, each of a cubic cell, 20 nodes a side, holding
v = 2 exp(-r^2 / (2 0.15^2)) with r the fractional distance to the blob's centre. Its contour at 1
is the sphere of fractional radius 0.15 sqrt(2 ln 2) = 0.1766 around that centre.
blob.grd: centred on (1/2, 1/2, 1/2); blob-x0.3.grd: on (0.3, 1/2, 1/2), off the mirror plane
of the view's enantiomer."""
import math
from pathlib import Path

N = 20
SIGMA = 0.15


def write_blob(name, title, centre):
    f = [i / N for i in range(N)]
    # x slowest, z fastest, as the file lists them
    flat = [2 * math.exp(-((x - centre[0]) ** 2 + (y - centre[1]) ** 2 + (z - centre[2]) ** 2)
                         / (2 * SIGMA ** 2))
            for x in f for y in f for z in f]
    lines = [title, "10 10 10 90 90 90", "%d %d %d" % (N, N, N)]
    for i in range(0, len(flat), 8):
        lines.append(" ".join("%.6g" % value for value in flat[i:i + 8]))
    out = Path(__file__).resolve().parent.parent / "tests/data/gui/view3d" / name
    out.write_text("\n".join(lines) + "\n")


def main():
    write_blob("blob.grd", "Gaussian blob at the centre of the cell", (0.5, 0.5, 0.5))
    write_blob("blob-x0.3.grd", "Gaussian blob at (0.3, 0.5, 0.5)", (0.3, 0.5, 0.5))


if __name__ == "__main__":
    main()
