#!/usr/bin/python3
"""Checks that a change leaves the optimiser's results alone: compares the accepted trials of two
seeded runs (the output of `bench_trial accepted-costs CASE N SEED`, before and after) line by
line, every number to a relative tolerance that admits float rounding only.

    tools/compare_accepted_costs.py BEFORE.txt AFTER.txt [REL_TOL]

Exit status 0 when both runs accepted the same trials with the same costs and parameters.
"""
import math
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    tolerance = float(sys.argv[3]) if len(sys.argv) == 4 else 1e-4
    with open(sys.argv[1]) as f:
        before = f.read().splitlines()
    with open(sys.argv[2]) as f:
        after = f.read().splitlines()
    if not before or before[0] != after[0]:
        sys.exit("the parameter lists differ")
    if len(before) != len(after):
        sys.exit("%d accepted trials before, %d after" % (len(before) - 1, len(after) - 1))
    worst = 0.0
    for number, (a, b) in enumerate(zip(before[1:], after[1:]), start=2):
        wa, wb = a.split(), b.split()
        if wa[:3] != wb[:3] or len(wa) != len(wb):
            sys.exit("line %d: trial, world or kind differ:\n  %s\n  %s" % (number, a[:80],
                                                                            b[:80]))
        for x, y in zip(wa[3:], wb[3:]):
            x, y = float(x), float(y)
            scale = max(abs(x), abs(y), 1e-3)
            worst = max(worst, abs(x - y) / scale)
            if not math.isclose(x, y, rel_tol=tolerance, abs_tol=tolerance * 1e-3):
                sys.exit("line %d: %g before, %g after" % (number, x, y))
    print("%d accepted trials identical to rel. %.1e (largest difference %.1e)" %
          (len(before) - 1, tolerance, worst))


if __name__ == "__main__":
    main()
