#!/usr/bin/python3
"""Reads the crystal tests' expected CIF files back with gemmi and with cctbx.

Each tests/data/crystal/<name>.cif is what the crystal writes for the structure described in
<name>.ref (tools/crystal_reference.py). Both libraries must find in it the same cell, space
group, site labels, elements, fractional coordinates, occupancies and Uiso = Biso / (8 pi^2)
as the reference. Needs python3-gemmi and python3-cctbx, which scripts/install-deps.sh installs;
scripts/test.sh runs it. Exit code 0 when everything agrees.
"""

import math
import os
import re
import sys

import gemmi
import iotbx.cif
from cctbx import sgtbx

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "crystal")
NAMES = ["monoclinic", "hexagonal", "cubic_ions"]
# The CIF writes coordinates with 4 decimals and Uiso with 4.
XYZ_TOL = 6e-5
U_TOL = 6e-5


def read_reference(path):
    ref = {"atoms": []}
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "cell":
                ref["cell"] = [float(w) for w in words[1:7]]
            elif words[0] == "spacegroup":
                ref["spacegroup"] = line.split(None, 1)[1].strip()
            elif words[0] == "atom":
                label, element = words[1], words[2]
                x, y, z, biso = (float(w) for w in words[3:7])
                ref["atoms"].append((label, element, (x, y, z), biso))
    return ref


def element_and_charge(symbol):
    """"Fe3+" gives ("Fe", 3), "O" gives ("O", 0)."""
    m = re.fullmatch(r"([A-Z][a-z]?)(?:(\d)([+-]))?", symbol)
    return m.group(1), (int(m.group(2)) * (1 if m.group(3) == "+" else -1) if m.group(2) else 0)


def check_gemmi(path, ref, errors):
    st = gemmi.read_small_structure(path)
    cell = st.cell
    got = [cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma]
    if any(abs(g - r) > 1e-3 for g, r in zip(got, ref["cell"])):
        errors.append(f"gemmi: cell {got} != {ref['cell']}")
    block = gemmi.cif.read(path).sole_block()
    hall = block.find_value("_symmetry_space_group_name_Hall").strip("'")
    got_ops = set(op.triplet() for op in gemmi.symops_from_hall(hall))
    want_ops = set(op.triplet() for op in gemmi.SpaceGroup(ref["spacegroup"]).operations())
    if got_ops != want_ops:
        errors.append(f"gemmi: symmetry of Hall '{hall}' differs from {ref['spacegroup']}")
    # A reader that takes only the Hermann-Mauguin name, or only the operators, gets the same
    # group: the name carries the origin choice.
    hm = block.find_value("_symmetry_space_group_name_H-M").strip("'")
    named = gemmi.find_spacegroup_by_name(hm)
    if named is None or set(op.triplet() for op in named.operations()) != want_ops:
        errors.append(f"gemmi: the name '{hm}' is not the group {ref['spacegroup']}")
    listed = set(gemmi.Op(v.strip("'")).triplet()
                 for v in block.find_loop("_space_group_symop_operation_xyz"))
    if listed != want_ops:
        errors.append(f"gemmi: the listed operators are not those of {ref['spacegroup']}")
    sites = {s.label: s for s in st.sites}
    if len(sites) != len(st.sites):
        errors.append("gemmi: site labels are not unique")
    for label, element, xyz, biso in ref["atoms"]:
        s = sites.get(label)
        if s is None:
            errors.append(f"gemmi: no site {label}")
            continue
        if (s.element.name, s.charge) != element_and_charge(element):
            errors.append(f"gemmi: {label} element {s.element.name} charge {s.charge} "
                          f"!= {element}")
        if any(abs(g - w) > XYZ_TOL for g, w in zip((s.fract.x, s.fract.y, s.fract.z), xyz)):
            errors.append(f"gemmi: {label} at {s.fract} != {xyz}")
        if abs(s.u_iso - biso / (8 * math.pi**2)) > U_TOL:
            errors.append(f"gemmi: {label} Uiso {s.u_iso} for Biso {biso}")
        if abs(s.occ - 1.0) > 1e-4:
            errors.append(f"gemmi: {label} occupancy {s.occ}")


def check_cctbx(path, ref, errors):
    structures = iotbx.cif.reader(file_path=path).build_crystal_structures()
    if len(structures) != 1:
        errors.append(f"cctbx: {len(structures)} structures")
        return
    xs = list(structures.values())[0]
    got = list(xs.unit_cell().parameters())
    if any(abs(g - r) > 1e-3 for g, r in zip(got, ref["cell"])):
        errors.append(f"cctbx: cell {got} != {ref['cell']}")
    want = sgtbx.space_group_info(ref["spacegroup"]).group()
    if xs.space_group() != want:
        errors.append(f"cctbx: space group {xs.space_group_info()} != {ref['spacegroup']}")
    # cctbx, given "F d -3 m" alone, takes origin 2: the name must say which.
    block = list(iotbx.cif.reader(file_path=path).model().values())[0]
    hm = block["_symmetry_space_group_name_H-M"]
    if sgtbx.space_group_info(hm.strip("'")).group() != want:
        errors.append(f"cctbx: the name '{hm}' is not the group {ref['spacegroup']}")
    scatterers = {sc.label: sc for sc in xs.scatterers()}
    for label, element, xyz, biso in ref["atoms"]:
        sc = scatterers.get(label)
        if sc is None:
            errors.append(f"cctbx: no site {label}")
            continue
        if sc.scattering_type != element:
            errors.append(f"cctbx: {label} scattering type {sc.scattering_type} != {element}")
        if any(abs(g - w) > XYZ_TOL for g, w in zip(sc.site, xyz)):
            errors.append(f"cctbx: {label} at {sc.site} != {xyz}")
        if abs(sc.u_iso - biso / (8 * math.pi**2)) > U_TOL:
            errors.append(f"cctbx: {label} Uiso {sc.u_iso} for Biso {biso}")
        if abs(sc.occupancy - 1.0) > 1e-4:
            errors.append(f"cctbx: {label} occupancy {sc.occupancy}")


def main():
    errors = []
    for name in NAMES:
        ref = read_reference(os.path.join(DATA, name + ".ref"))
        path = os.path.join(DATA, name + ".cif")
        for check in (check_gemmi, check_cctbx):
            found = []
            check(path, ref, found)
            errors += [f"{name}.cif: {e}" for e in found]
    for e in errors:
        print(e)
    print("CIF read back by gemmi and cctbx:", "FAILED" if errors else "OK")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
