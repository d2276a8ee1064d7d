#!/usr/bin/python3
"""Writes the distance and site-multiplicity references of the crystal tests.

Three structures with atoms close to the cell faces and on special positions, one monoclinic,
one hexagonal and one cubic with ions in a group of two origin choices (origin 1 used). For every pair of atoms the shortest distance between the first atom and any
image of the second is found by brute force over gemmi's symmetry operations and lattice shifts,
and checked against cctbx's neighbour search; the multiplicity of every site comes from cctbx's
site symmetry and is checked against gemmi's special-position count.

Needs the Debian packages python3-gemmi and python3-cctbx. Run from the repository root:
    tools/crystal_reference.py
It rewrites tests/data/crystal/<name>.ref for each structure.
"""

import itertools
import math
import os
import sys

import gemmi
import numpy
from cctbx import crystal, xray
from cctbx.array_family import flex

# Distances beyond this are not cross-checked with cctbx (its search needs a cut-off).
CROSS_CHECK_CUTOFF = 6.0
# A self image closer than this is the atom itself on a special position.
COINCIDENCE = 0.05

STRUCTURES = {
    "monoclinic": {
        "cell": (9.1, 6.2, 10.3, 90.0, 107.0, 90.0),
        "spacegroup": "P 1 21/c 1",
        "biso": {"Fe": 0.8, "Ca": 1.1, "O": 1.5, "C": 1.3, "N": 2.0},
        "atoms": [
            ("Fe1", "Fe", 0.5, 0.0, 0.5),
            ("Ca1", "Ca", 0.0, 0.5, 0.5),
            ("O1", "O", 0.02, 0.13, 0.97),
            ("O2", "O", 0.985, 0.31, 0.045),
            ("C1", "C", 0.51, 0.01, 0.24),
            ("N1", "N", 0.27, 0.99, 0.62),
        ],
    },
    "hexagonal": {
        "cell": (9.5, 9.5, 7.2, 90.0, 90.0, 120.0),
        "spacegroup": "P 63/m m c",
        "biso": {"Mg": 0.7, "O": 1.2, "Si": 0.9, "C": 1.6, "N": 2.2},
        "atoms": [
            ("Mg1", "Mg", 1.0 / 3.0, 2.0 / 3.0, 0.25),
            ("O1", "O", 0.5, 0.0, 0.0),
            ("C1", "C", 0.2, 0.4, 0.25),
            ("Si1", "Si", 0.96, 0.21, 0.61),
            ("N1", "N", 0.64, 0.05, 0.07),
        ],
    },
    "cubic_ions": {
        "cell": (8.4, 8.4, 8.4, 90.0, 90.0, 90.0),
        "spacegroup": "F d -3 m :1",
        "biso": {"Fe3+": 0.6, "O2-": 1.0},
        "atoms": [
            ("Fe1", "Fe3+", 0.0, 0.0, 0.0),
            ("Fe2", "Fe3+", 0.625, 0.625, 0.625),
            ("O1", "O2-", 0.385, 0.385, 0.385),
        ],
    },
}


def images(sg, frac):
    """All symmetric copies of a fractional point, every lattice shift in -2..2."""
    out = []
    for op in sg.operations():
        p = numpy.array(op.apply_to_xyz(list(frac)))
        p -= numpy.floor(p)
        for shift in itertools.product(range(-2, 3), repeat=3):
            out.append(p + numpy.array(shift))
    return numpy.array(out)


def brute_force_min_distances(cell, sg, atoms):
    orth = numpy.array(cell.orthogonalization_matrix.tolist())
    n = len(atoms)
    table = numpy.zeros((n, n))
    for i, a in enumerate(atoms):
        ref = orth @ numpy.array(a[2:5])
        for j, b in enumerate(atoms):
            d = numpy.linalg.norm((orth @ images(sg, b[2:5]).T).T - ref, axis=1)
            if i == j:
                d = d[d > COINCIDENCE]
            table[i, j] = d.min()
    return table


def cctbx_structure(structure):
    cs = crystal.symmetry(unit_cell=structure["cell"], space_group_symbol=structure["spacegroup"])
    sps = cs.special_position_settings(min_distance_sym_equiv=COINCIDENCE)
    scatterers = flex.xray_scatterer(
        [
            xray.scatterer(label, (x, y, z), structure["biso"][el] / (8 * math.pi**2), 1.0, el)
            for label, el, x, y, z in structure["atoms"]
        ]
    )
    return cs, xray.structure(sps, scatterers)


def cctbx_min_distances(xs, n):
    table = numpy.full((n, n), numpy.inf)
    am = xs.asu_mappings(buffer_thickness=CROSS_CHECK_CUTOFF)
    for pair in crystal.neighbors_fast_pair_generator(am, distance_cutoff=CROSS_CHECK_CUTOFF):
        d = math.sqrt(pair.dist_sq)
        for i, j in ((pair.i_seq, pair.j_seq), (pair.j_seq, pair.i_seq)):
            table[i, j] = min(table[i, j], d)
    return table


def write_reference(name, structure, out_dir):
    atoms = structure["atoms"]
    n = len(atoms)
    cell = gemmi.UnitCell(*structure["cell"])
    sg = gemmi.SpaceGroup(structure["spacegroup"])
    gemmi_table = brute_force_min_distances(cell, sg, atoms)
    cs, xs = cctbx_structure(structure)
    cctbx_table = cctbx_min_distances(xs, n)
    for i in range(n):
        for j in range(n):
            if gemmi_table[i, j] < CROSS_CHECK_CUTOFF - 0.01:
                if abs(gemmi_table[i, j] - cctbx_table[i, j]) > 1e-4:
                    sys.exit(f"{name}: gemmi and cctbx disagree for {atoms[i][0]}-{atoms[j][0]}: "
                             f"{gemmi_table[i, j]} {cctbx_table[i, j]}")
    order = cs.space_group().order_z()
    small = gemmi.SmallStructure()
    small.cell = cell
    small.spacegroup_hm = structure["spacegroup"]
    small.setup_cell_images()
    sst = xs.site_symmetry_table()
    mult = []
    for i, a in enumerate(atoms):
        m = sst.get(i).multiplicity()
        coincident = small.cell.is_special_position(gemmi.Fractional(*a[2:5]), COINCIDENCE) + 1
        if m * coincident != order:
            sys.exit(f"{name}: {a[0]}: cctbx multiplicity {m}, gemmi site order {coincident}")
        mult.append(m)
    # The occupancy correction of a site is 1/(site-symmetry order) only when no other atom of
    # the same element, and no distinct image of the atom itself, is closer than 1 A.
    for i, a in enumerate(atoms):
        for j, b in enumerate(atoms):
            if a[1] == b[1] and gemmi_table[i, j] < 1.0:
                sys.exit(f"{name}: {a[0]}-{b[0]} closer than 1 A: {gemmi_table[i, j]}")
    path = os.path.join(out_dir, name + ".ref")
    with open(path, "w") as f:
        f.write(f"# Written by tools/crystal_reference.py (gemmi {gemmi.__version__}, cctbx).\n")
        f.write("# cell a b c alpha beta gamma (A, degrees); spacegroup; hall; order = positions\n")
        f.write("# in the cell of a general site; atom label element x y z biso multiplicity;\n")
        f.write("# mindist: shortest distance from atom i to any image of atom j (own images\n")
        f.write(f"# closer than {COINCIDENCE} A excluded), checked against cctbx below "
                f"{CROSS_CHECK_CUTOFF} A.\n")
        f.write("cell " + " ".join(f"{v:.6f}" for v in structure["cell"]) + "\n")
        f.write(f"spacegroup {structure['spacegroup']}\n")
        f.write(f"hall {sg.hall}\n")
        f.write(f"order {order}\n")
        for (label, el, x, y, z), m in zip(atoms, mult):
            f.write(f"atom {label} {el} {x:.8f} {y:.8f} {z:.8f} {structure['biso'][el]:.4f} {m}\n")
        for i in range(n):
            f.write("mindist " + atoms[i][0] + " " +
                    " ".join(f"{gemmi_table[i, j]:.5f}" for j in range(n)) + "\n")
    print("wrote", path)


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                           "crystal")
    for name, structure in STRUCTURES.items():
        write_reference(name, structure, out_dir)


if __name__ == "__main__":
    main()
