#!/usr/bin/python3
"""Writes the atomic data tables of the crystal library from python3-cctbx.

    /usr/bin/python3 tools/gen_atomic_tables.py [repository root]

Writes crystal/AtomicDataTables.cpp (elements, four- and five-Gaussian X-ray form factors, ionic
radii, X-ray tube lines, neutron scattering lengths) and crystal/ResonantScatteringTables.cpp
(Henke, Gullikson & Davis f1, f2 on their own energy grid). Run it again only to refresh the
tables; the build never needs cctbx.

cctbx's own labels are mapped to ours: its "Hiso" is our four-Gaussian "H'" (and "D"), and its
five-Gaussian "Hiso" is the Waasmaier-Kirfel hydrogen fit (its five-Gaussian "H" is a refit of the
bonded hydrogen of Stewart, Davidson & Simpson, not a Waasmaier-Kirfel value).
"""

import ctypes
import os
import struct
import subprocess
import sys

import numpy
from cctbx.eltbx import henke, icsd_radii, neutron, tiny_pse, wavelengths, xray_scattering

# Elements without usable form-factor data: they get all-zero rows so that their lookup finds the
# row and reports "absent" instead of falling back to a prefix.
ZERO_ROWS = ["Es", "Fm", "Md", "No", "Lr"]
TUBE_ORDER = ["CrA1", "CrA2", "Cr", "FeA1", "FeA2", "Fe", "CuA1", "CuA2", "Cu",
              "MoA1", "MoA2", "Mo", "AgA1", "AgA2", "Ag"]


def cctbx_version():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                         capture_output=True, text=True)
    return out.stdout.strip() or "unknown version"


def f32(x):
    """Shortest decimal text that reads back as the same 32-bit float."""
    text = str(numpy.float32(x))
    if text == "-0.0":
        text = "0.0"
    assert struct.unpack("f", struct.pack("f", float(text)))[0] == numpy.float32(x)
    return text + "f"


def c_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def gaussian_row(label, gaussian, n):
    if gaussian is None:
        a = [0.0] * n
        b = [0.0] * n
        c = 0.0
    else:
        a = list(gaussian.array_of_a())
        b = list(gaussian.array_of_b())
        c = gaussian.c()
        assert len(a) == n and len(b) == n, label
    return "   {%s, {%s}, {%s}, %s}," % (c_str(label), ", ".join(f32(v) for v in a),
                                        ", ".join(f32(v) for v in b), f32(c))


def elements():
    rows = list(tiny_pse.table_iterator())
    assert len(rows) == 104 and rows[1].symbol() == "D"
    out = ["const ElementRow gElementTable[] = {"]
    for e in rows:
        out.append("   {%d, %s, %s, %s}," % (e.atomic_number(), c_str(e.symbol()), c_str(e.name()),
                                            f32(e.weight())))
    out += ["   {0, nullptr, nullptr, 0.0f},", "};"]
    return out, len(rows)


def form_factors_4g():
    labels = []
    for e in xray_scattering.it1992_iterator():
        label = e.label()
        if label == "Hiso":
            labels += [("H'", "Hiso"), ("D", "Hiso")]
        elif label == "Sival":
            labels += [("Siv", "Si"), ("Sival", "Sival")]
        else:
            labels.append((label, label))
    labels += [(z, None) for z in ZERO_ROWS]
    out = ["const FormFactor4GRow gFormFactor4GTable[] = {"]
    for ours, theirs in labels:
        g = xray_scattering.it1992(theirs, True).fetch() if theirs else None
        out.append(gaussian_row(ours, g, 4))
    out += ["   {nullptr, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f},", "};"]
    return out, len(labels)


def form_factors_5g():
    neutral, ions = [], []
    for e in xray_scattering.wk1995_iterator():
        label = e.label()
        if label == "H":
            neutral += [("H", "Hiso"), ("D", "Hiso")]
        elif label == "Hiso":
            continue
        elif any(ch in label for ch in "+-") or label in ("Cval", "Sival"):
            ions.append((label, label))
        else:
            neutral.append((label, label))
    labels = neutral + ions + [(z, None) for z in ZERO_ROWS]
    out = ["const FormFactor5GRow gFormFactor5GTable[] = {"]
    for ours, theirs in labels:
        g = xray_scattering.wk1995(theirs, True).fetch() if theirs else None
        out.append(gaussian_row(ours, g, 5))
    out += ["   {nullptr, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0.0f},", "};"]
    return out, len(labels)


def radii():
    rows = list(icsd_radii.table_iterator())
    out = ["const IonRadiusRow gIonRadiusTable[] = {"]
    for e in rows:
        out.append("   {%s, %s}," % (c_str(e.label()), f32(e.radius())))
    out += ["   {nullptr, 0.0f},", "};"]
    return out, len(rows)


def tube_lines():
    by_name = {e.label(): e.as_angstrom() for e in wavelengths.characteristic_iterator()}
    assert sorted(by_name) == sorted(TUBE_ORDER)
    out = ["const XRayTubeLineRow gXRayTubeLineTable[] = {"]
    for name in TUBE_ORDER:
        out.append("   {%s, %s}," % (c_str(name), f32(by_name[name])))
    out += ["   {nullptr, 0.0f},", "};"]
    return out, len(TUBE_ORDER)


def neutron_lengths():
    # cctbx lists ions too, as aliases of their element; we keep the elements.
    rows = [e for e in neutron.neutron_news_1992_table_iterator()
            if not any(ch in e.label() for ch in "+-")]
    out = ["const NeutronScatteringLengthRow gNeutronScatteringLengthTable[] = {"]
    for e in rows:
        b = e.bound_coh_scatt_length()
        out.append("   {%s, %s, %s, %s}," % (c_str(e.label()), f32(b.real), f32(b.imag),
                                            f32(e.abs_cross_sect())))
    out += ["   {nullptr, 0.0f, 0.0f, 0.0f},", "};"]
    return out, len(rows)


def henke_points(lib, symbol):
    """The raw rows of one element, read from the data symbol libcctbx exports for it."""
    name = "_ZN5cctbx5eltbx5henke10table_data%d%sE" % (len(symbol), symbol.lower())
    base = ctypes.addressof(ctypes.c_float.in_dll(lib, name))
    rows = []
    while True:
        e, f1, f2 = (ctypes.c_float * 3).from_address(base + 12 * len(rows))
        if e == 0:
            return rows
        rows.append((e, f1, f2))


def resonant_tables():
    lib = ctypes.CDLL("libcctbx.so.0")
    tables = list(henke.table_iterator())
    assert len(tables) == 92 and tables[-1].label() == "U"
    out = ["namespace", "{", ""]
    index = ["} // namespace", "", "const ResonantTableRow gResonantTableIndex[] = {"]
    for t in tables:
        symbol = t.label()
        points = henke_points(lib, symbol)
        energies = [p[0] for p in points]
        assert energies == sorted(energies) and energies[0] == 10 and energies[-1] == 30000
        # The interpolation of cctbx over the raw rows must be ours.
        mid = 0.5 * (points[300][0] + points[301][0])
        ref = t.at_ev(mid)
        assert abs(ref.fp() - (0.5 * (points[300][1] + points[301][1]) - t.atomic_number())) < 1e-3
        out.append("const ResonantPoint k%s[] = {" % symbol)
        for e, f1, f2 in points:
            out.append("   {%s, %s, %s}," % (f32(e), f32(f1), f32(f2)))
        out += ["   {0.0f, 0.0f, 0.0f},", "};", ""]
        index.append("   {%s, k%s}," % (c_str(symbol), symbol))
    index += ["   {nullptr, nullptr},", "};"]
    return out, index, len(tables)


def write(path, body, source):
    header = [
        "// Generated by tools/gen_atomic_tables.py from python3-cctbx %s" % cctbx_version(),
        "// (%s)." % source,
        "// Do not edit: run the generator again.",
        "// clang-format off",
        "",
        '#include "crystal/AtomicData.h"',
        "",
        "namespace Varnex",
        "{",
        "",
    ]
    with open(path, "w") as f:
        f.write("\n".join(header + body + ["", "} // namespace Varnex", ""]))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    body = []
    for make, expected in ((elements, 104), (form_factors_4g, 220), (form_factors_5g, 218),
                           (radii, 442), (tube_lines, 15), (neutron_lengths, 86)):
        lines, count = make()
        assert count == expected, (make.__name__, count)
        body += lines + [""]
    write(os.path.join(root, "crystal", "AtomicDataTables.cpp"), body[:-1],
          "cctbx.eltbx: tiny_pse, xray_scattering it1992 and wk1995, icsd_radii, wavelengths,\n"
          "// neutron_news_1992_table")
    points, index, count = resonant_tables()
    assert count == 92
    write(os.path.join(root, "crystal", "ResonantScatteringTables.cpp"), points + index,
          "cctbx.eltbx.henke: Henke, Gullikson & Davis 1993, raw rows of libcctbx")


if __name__ == "__main__":
    main()
