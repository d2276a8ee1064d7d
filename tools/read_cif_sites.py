#!/usr/bin/python3
"""Prints what gemmi reads from a small-molecule CIF: the cell, the space group's operations
and one line per site (label, element, fractional x, y, z, occupancy). The crystal window's
tests read a CIF the program wrote back through it. Usage: read_cif_sites.py file.cif"""

import sys

import gemmi


def main(path):
    st = gemmi.read_small_structure(path)
    c = st.cell
    print("cell %.4f %.4f %.4f %.3f %.3f %.3f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
    ops = st.find_spacegroup().operations()
    print("operations %d %s" % (len(list(ops)), st.find_spacegroup().xhm()))
    for s in st.sites:
        print("site %s %s %.5f %.5f %.5f %.4f" % (s.label, s.element.name, s.fract.x, s.fract.y,
                                                 s.fract.z, s.occ))


if __name__ == "__main__":
    main(sys.argv[1])
