#!/usr/bin/python3
"""Generates tests/data/diffraction/powder_<name>.txt: simulated powder patterns of a small
crystal, computed independently of the program.

Run once with Debian's python3 (it needs python3-cctbx; the build and CI do not):
    /usr/bin/python3 tools/make_powder_fixture.py tests/data/diffraction

The reflections (every orbit of symmetry-equivalent reflections below the angle one step beyond
the last point, Friedel mates merged, absences left out), their d-spacings, multiplicities and
|F|^2 come from cctbx (Waasmaier-Kirfel form factors, Henke f' at E = 12398.4/lambda eV, f''
left out as a powder phase does). The rest is the phase's model, written out here in double
precision:
- intensity I = |F|^2 * m * Lorentz 1/sin(2theta) * slit 1/sin(theta) * polarisation
  (1 + A cos^2 2theta) / (1 + A), A = (1 - r) / (1 + r);
- reflections whose theta lies within 1e-4 rad of the first of a run share its placement, their
  intensities summed;
- FWHM^2 = U theta^2 + V theta + W (at least 1e-10), theta of the reflection; every row spans
  trunc(5 H(theta_m) / step) points on each side of its point, theta_m half of the 2theta one
  step beyond the last point;
- the peak lies at its corrected 2theta, 2theta + zero + displacement / cos(theta) +
  transparency sin(2theta), evaluated at each grid point's offset from it; with an X-ray tube
  each of the two lines is placed at its own position, the same width and mixing;
- pseudo-Voigt (1 - eta) G + eta L with eta = eta0 + eta1 * 2theta.
Every value the program reads as a 32-bit float is rounded to one here first. The script
refuses a setting where a peak or a profile half-width falls so close to a grid boundary that
float and double could take different points.
"""

import math
import os
import struct
import sys

from cctbx import crystal, miller, sgtbx, uctbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import henke

EV_ANGSTROM = 12398.4
CU_A1, CU_A2 = 1.54056, 1.54439  # the program's tube-line table


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def sign_key(hkl):
    s = 0.0
    for x in hkl:
        s += x / abs(x + 0.001)
    return (math.trunc(s), hkl[0], hkl[1], hkl[2])


def reflections(cs, s_max):
    """Orbits below s_max: (representative, d, multiplicity)."""
    cell = cs.unit_cell()
    sg = cs.space_group()
    p = cell.parameters()
    lims = [int(p[i] * 2 * s_max + 1) for i in range(3)]
    inside = []
    for h in range(-lims[0], lims[0] + 1):
        for k in range(-lims[1], lims[1] + 1):
            for l in range(-lims[2], lims[2] + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                s = 0.5 / cell.d((h, k, l))
                if abs(s - s_max) < 1e-5 * s_max:
                    raise SystemExit("reflection %s too close to the limit" % ((h, k, l),))
                if s < s_max:
                    inside.append((h, k, l))
    ms = miller.set(cs, flex.miller_index(inside), anomalous_flag=False)
    groups = {}
    for hkl, key in zip(inside, ms.map_to_asu().indices()):
        groups.setdefault(tuple(key), []).append(hkl)
    rows = []
    for members in groups.values():
        rep = max(members, key=sign_key)
        if sg.is_sys_absent(rep):
            continue
        if sg.multiplicity(rep, False) != len(members):
            raise SystemExit("orbit of %s incomplete" % (rep,))
        rows.append((rep, cell.d(rep), len(members)))
    rows.sort(key=lambda r: (-r[1], r[0]))
    return rows


def structure_factors(cs, atoms, wavelength, indices):
    energy = EV_ANGSTROM / wavelength
    scatterers = flex.xray_scatterer()
    for label, element, x, y, z, biso in atoms:
        sc = xray.scatterer(label=label, site=(x, y, z), u=biso / (8 * math.pi ** 2),
                            occupancy=1.0, scattering_type=element)
        sc.fp = henke.table(element).at_ev(energy).fp()
        sc.fdp = 0.0
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(table="wk1995")
    ms = miller.set(cs, flex.miller_index(indices), anomalous_flag=False)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    return [abs(x) ** 2 for x in f]


def gauss(x, h):
    return 2 / h * math.sqrt(math.log(2) / math.pi) * math.exp(-4 * math.log(2) * x * x / (h * h))


def lorentz(x, h):
    return 2 / (math.pi * h) / (1 + 4 * x * x / (h * h))


def simulate(name, out_dir, setting):
    cell_par = [f32(v) for v in setting["cell"]]
    atoms = [(lab, el, f32(x), f32(y), f32(z), f32(b)) for lab, el, x, y, z, b in setting["atoms"]]
    sgi = sgtbx.space_group_info(setting["spacegroup"])
    cs = crystal.symmetry(unit_cell=uctbx.unit_cell(cell_par), space_group_info=sgi)
    t0, step, nb = f32(math.radians(setting["min_deg"])), f32(math.radians(setting["step_deg"])), setting["nb_point"]
    tube = setting.get("tube")
    if tube:
        ratio = f32(tube)
        dlambda = f32(f32(CU_A2) - f32(CU_A1))
        lam = f32(f32(CU_A1) + f32(dlambda * ratio / f32(ratio + 1)))
    else:
        lam = f32(setting["wavelength"])
    U, V, W, eta0, eta1 = (f32(v) for v in setting["profile"])
    zero, displ, transp = (f32(v) for v in setting["corrections"])
    rate = f32(setting["polar_rate"])
    kind = setting["profile_type"]

    # GenHKLFullSpace: theta below half of the 2theta one step beyond the last point.
    tmax = 0.5 * (t0 + nb * step)
    rows = reflections(cs, math.sin(tmax) / lam)
    fsq = structure_factors(cs, atoms, lam, [r[0] for r in rows])
    a = (1 - rate) / (1 + rate)
    refl = []
    for (hkl, d, mult), f2 in zip(rows, fsq):
        theta = math.asin(lam / (2 * d))
        lp = 1 / math.sin(2 * theta) / math.sin(theta) * (1 + a * math.cos(2 * theta) ** 2) / (1 + a)
        refl.append((theta, hkl, d, mult, f2, f2 * mult * lp))
    refl.sort(key=lambda r: r[0])

    def fwhm(theta):
        return math.sqrt(max(U * theta * theta + V * theta + W, 1e-10))

    theta_m = (nb * step + t0) / 2
    width = 5 * fwhm(theta_m) / step
    if abs(width - round(width)) < 1e-3:
        raise SystemExit("%s: profile half-width %.6f points too close to an integer" % (name, width))
    half = int(width)

    def corrected(tt):
        return tt + zero + displ / math.cos(tt / 2) + transp * math.sin(tt)

    calc = [0.0] * nb
    i = 0
    nb_group = 0
    while i < len(refl):
        first = refl[i][0]
        j = i
        intensity = 0.0
        while j < len(refl) and refl[j][0] <= first + 1e-4:
            if j > i and abs(refl[j][0] - (first + 1e-4)) < 1e-7:
                raise SystemExit("%s: grouping of %s undecided" % (name, refl[j][1]))
            intensity += refl[j][5]
            j += 1
        if j < len(refl) and abs(refl[j][0] - (first + 1e-4)) < 1e-7:
            raise SystemExit("%s: grouping of %s undecided" % (name, refl[j][1]))
        nb_group += 1
        h = fwhm(first)
        eta = eta0 + eta1 * 2 * first
        placements = [(2 * first, intensity)]
        if tube:
            shift = dlambda * math.tan(first) / lam
            placements = [(2 * (first - ratio / (1 + ratio) * shift), intensity / (1 + ratio)),
                          (2 * (first + 1 / (1 + ratio) * shift), intensity * ratio / (1 + ratio))]
        for tt, inten in placements:
            pos = (corrected(tt) - t0) / step
            if abs(pos - round(pos)) < 1e-3:
                raise SystemExit("%s: peak of %s %.5f points from a grid point" % (name, refl[i][1], pos - round(pos)))
            pixel = math.floor(pos)
            delta = corrected(tt) - (pixel * step + t0)
            for k in range(2 * half + 1):
                p = pixel - half + k
                if p < 0 or p >= nb:
                    continue
                x = (k - half) * step - delta
                if kind == "Gaussian":
                    v = gauss(x, h)
                elif kind == "Lorentzian":
                    v = lorentz(x, h)
                else:
                    v = (1 - eta) * gauss(x, h) + eta * lorentz(x, h)
                calc[p] += inten * v
        i = j

    with open(os.path.join(out_dir, "powder_%s.txt" % name), "w") as f:
        f.write("# Simulated powder pattern (generated by tools/make_powder_fixture.py from cctbx |F|^2)\n")
        f.write("cell %s\n" % " ".join("%.9g" % v for v in cell_par))
        f.write("spacegroup %s\n" % setting["spacegroup"])
        for lab, el, x, y, z, b in atoms:
            f.write("atom %s %s %.9g %.9g %.9g %.9g\n" % (lab, el, x, y, z, b))
        if tube:
            f.write("tube Cu %.9g\n" % ratio)
        else:
            f.write("wavelength %.9g\n" % lam)
        f.write("polar_rate %.9g\n" % rate)
        f.write("grid %.9g %.9g %d\n" % (t0, step, nb))
        f.write("profile %s %.9g %.9g %.9g %.9g %.9g\n" % (kind, U, V, W, eta0, eta1))
        f.write("corrections %.9g %.9g %.9g\n" % (zero, displ, transp))
        f.write("half_width %d\n" % half)
        f.write("reflections %d groups %d\n" % (len(refl), nb_group))
        f.write("#   h   k   l  mult            d            |F|^2    intensity\n")
        for theta, hkl, d, mult, f2, inten in refl:
            f.write("%4d %4d %4d %5d %.10f %.9e %.9e\n" % (hkl[0], hkl[1], hkl[2], mult, d, f2, inten))
        f.write("points %d\n" % nb)
        for v in calc:
            f.write("%.9e\n" % v)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "tests/data/diffraction"
    os.makedirs(out_dir, exist_ok=True)
    common = {
        "cell": (7.5, 9.1, 11.3, 90.0, 105.0, 90.0),
        "spacegroup": "P 21/c",
        "atoms": [("Cu1", "Cu", 0.12, 0.17, 0.09, 0.6), ("O1", "O", 0.31, 0.05, 0.22, 1.2),
                  ("N1", "N", 0.42, 0.28, 0.13, 1.1), ("C1", "C", 0.27, 0.44, 0.31, 1.5)],
        "min_deg": 8.0, "step_deg": 0.02, "nb_point": 2001,
    }
    mono = dict(common, wavelength=1.54056, polar_rate=0.2, profile_type="Pseudo-Voigt",
                profile=(2e-4, -3e-5, 4e-5, 0.4, 0.3), corrections=(5e-4, 3e-4, -4e-4))
    tube = dict(common, tube=0.5, polar_rate=0.0, profile_type="Lorentzian",
                profile=(0.0, 0.0, 3e-5, 0.5, 0.0), corrections=(0.0, 0.0, 0.0))
    simulate("P21c_pseudo_voigt", out_dir, mono)
    simulate("P21c_tube_lorentz", out_dir, tube)


if __name__ == "__main__":
    main()
