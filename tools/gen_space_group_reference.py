#!/usr/bin/python3
"""Writes tests/data/crystal/space_group_reference.txt from cctbx's space-group toolbox.

Run once with Debian's python3-cctbx installed (it is not needed to build or test):
    /usr/bin/python3 tools/gen_space_group_reference.py
cctbx is independent of gemmi, on which our space-group kit sits, so the fixture checks the kit
and SpaceGroup against another implementation of the International Tables.

For each of the 530 tabulated settings (cctbx's table order) one line holds:
  number ; Hall symbol ; Hermann-Mauguin symbol with setting suffix ; order (symmetric positions
  with centring and inversion) ; inversion translation in twelfths or "-" ; lattice translations
  in twelfths ; hash of the orbit of a general point ; absence pattern id ; unique axis or "-" ;
  asymmetric-unit box (Xmax Ymax Zmax in 24ths)
The orbit uses the point GENERAL_POINT / ORBIT_DENOMINATOR, whose images are exact integers on
that grid; the hash is 64-bit FNV-1a over the sorted (x, y, z) grid triples, each folded into
0..ORBIT_DENOMINATOR-1. Absence patterns are 729 bits (h, k, l from -4 to 4, l fastest, set when
the reflection is systematically absent), written in hex and shared between settings.
The box is the smallest of the candidate boxes [0, X] x [0, Y] x [0, Z], X, Y, Z among 1/8, 1/6,
1/4, 1/3, 1/2, 2/3, 3/4, 1, in which every test point (i/13 + 1/100, j/13 + 1/100, k/13 + 1/100),
i, j, k = 0..12, has a symmetric copy strictly inside, searched x outermost and z innermost, the
last box tried winning among equal volumes; exact integer arithmetic on cctbx's operators.
"""

import os
import sys

import numpy

from cctbx import sgtbx

ORBIT_DENOMINATOR = 12 * 97
GENERAL_POINT = (101, 229, 347)
HKL_RANGE = range(-4, 5)
FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3


def twelfths(num, den):
    value = num * 12
    assert value % den == 0, (num, den)
    return (value // den) % 12


def orbit_hash(sg):
    d = ORBIT_DENOMINATOR
    triples = set()
    for op in sg.all_ops():
        r = op.r()
        t = op.t()
        assert r.den() == 1
        rot = r.num()
        tn = t.num()
        image = []
        for i in range(3):
            v = sum(rot[3 * i + j] * GENERAL_POINT[j] for j in range(3))
            v += tn[i] * d // t.den()
            assert (tn[i] * d) % t.den() == 0
            image.append(v % d)
        triples.add(tuple(image))
    assert len(triples) == sg.order_z(), "the point is not general"
    h = FNV_OFFSET
    for triple in sorted(triples):
        for v in triple:
            h = ((h ^ v) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def absence_bits(sg):
    bits = []
    for h in HKL_RANGE:
        for k in HKL_RANGE:
            for l in HKL_RANGE:
                bits.append(1 if sg.is_sys_absent((h, k, l)) else 0)
    while len(bits) % 4:
        bits.append(0)
    return "".join("%x" % int("".join(map(str, bits[i:i + 4])), 2) for i in range(0, len(bits), 4))


ASU_LIMITS = (3, 4, 6, 8, 12, 16, 18, 24)  # in 24ths
ASU_DENOMINATOR = 7800  # test points and twelfths are whole numbers of 7800ths


def asymmetric_unit(sg):
    if sg.type().number() == 1:
        return "24 24 24"
    steps = numpy.arange(13)
    grid = numpy.array(numpy.meshgrid(steps, steps, steps, indexing="ij")).reshape(3, -1).T
    points = 6 * (100 * grid + 13)  # (i/13 + 1/100) in 7800ths
    images = []
    for op in sg.all_ops():
        rot = numpy.array(op.r().num()).reshape(3, 3)
        t = op.t()
        tran = numpy.array(t.num()) * (ASU_DENOMINATOR // t.den())
        images.append((points @ rot.T + tran) % ASU_DENOMINATOR)
    images = numpy.stack(images, axis=1)  # point, operator, axis
    unit = ASU_DENOMINATOR // 24
    best_volume = 24 ** 3
    best = (24, 24, 24)
    for fx in ASU_LIMITS:
        for fy in ASU_LIMITS:
            for fz in ASU_LIMITS:
                volume = fx * fy * fz
                if volume > best_volume:
                    break
                inside = ((images[:, :, 0] < fx * unit) & (images[:, :, 1] < fy * unit)
                          & (images[:, :, 2] < fz * unit))
                if inside.any(axis=1).all():
                    best = (fx, fy, fz)
                    best_volume = volume
                    break
    return "%d %d %d" % best


def unique_axis(sg, number):
    if not 3 <= number <= 15:
        return "-"
    smx = list(sg.smx())
    ev = smx[1].r().info().ev()
    axes = [i for i in range(3) if ev[i] != 0]
    assert len(axes) == 1, ev
    return str(axes[0])


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_path = os.path.join(root, "tests", "data", "crystal", "space_group_reference.txt")
    patterns = {}
    lines = []
    for symbols in sgtbx.space_group_symbol_iterator():
        sg = sgtbx.space_group(symbols.hall())
        number = symbols.number()
        if sg.is_centric():
            t = sg(0, 1, 0).t()
            inv = " ".join(str(twelfths(v, t.den())) for v in t.num())
        else:
            inv = "-"
        centring = sorted(tuple(twelfths(v, ltr.den()) for v in ltr.num()) for ltr in sg.ltr())
        centring_text = "|".join(" ".join(map(str, c)) for c in centring)
        bits = absence_bits(sg)
        pattern_id = patterns.setdefault(bits, len(patterns))
        lines.append(";".join([str(number), symbols.hall().strip(),
                               symbols.universal_hermann_mauguin(), str(sg.order_z()), inv,
                               centring_text, orbit_hash(sg), str(pattern_id),
                               unique_axis(sg, number), asymmetric_unit(sg)]))
    with open(out_path, "w") as f:
        f.write("# Generated by tools/gen_space_group_reference.py from python3-cctbx (sgtbx);\n")
        f.write("# the layout is described there.\n")
        f.write("point %d %d %d %d\n" % (GENERAL_POINT + (ORBIT_DENOMINATOR,)))
        for bits, pattern_id in sorted(patterns.items(), key=lambda item: item[1]):
            f.write("pattern %d %s\n" % (pattern_id, bits))
        for line in lines:
            f.write("setting " + line + "\n")
    print("%d settings, %d absence patterns -> %s" % (len(lines), len(patterns), out_path),
          file=sys.stderr)


if __name__ == "__main__":
    main()
