#!/usr/bin/env python3
"""Writes examples/PbSO4-published.xml and examples/urea-published.xml before their patterns are
simulated: each crystal at its published structure (see examples/README.md), a powder pattern
with its radiation, background and profile but no observed points yet, and the optimisation
object. simulate_pattern then fills in the observed data and writes the examples themselves:

    tools/make_example_recipes.py
    build/release/app/simulate_pattern --seed 1 --points 3501 \\
        examples/PbSO4-published.xml examples/PbSO4.xml
    build/release/app/simulate_pattern --seed 2 --points 3501 \\
        examples/urea-published.xml examples/urea.xml

Only the Python standard library is used.
"""

import math
import os

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")


def par(name, value, refined=False, limited=True, lo=0.0, hi=1.0):
    return ('<Par Refined="%d" Limited="%d" Min="%g" Max="%g" Name="%s">%s</Par>'
            % (refined, limited, lo, hi, name, repr(value) if isinstance(value, float) else value))


def option(name, choice, text):
    return '<Option Name="%s" Choice="%d" ChoiceName="%s"/>' % (name, choice, text)


def lines(depth, items):
    return ["  " * depth + item for item in items]


def crystal_head(name, group, a, b, c, refine_cell=False):
    out = lines(1, ['<Crystal Name="%s" SpaceGroup="%s">' % (name, group)])
    # A cell being fitted stays within 0.03 A of where it starts.
    out += lines(2, [par(n, v, refined=refine_cell, lo=v - 0.03 if refine_cell else 1,
                         hi=v + 0.03 if refine_cell else 100)
                     for n, v in (("a", a), ("b", b), ("c", c))])
    out += lines(2, [par(angle, 90.0, lo=28.64789, hi=171.88734)
                     for angle in ("alpha", "beta", "gamma")])
    for opt in (option("Constrain Lattice to SpaceGroup Symmetry", 0, "Yes (Default)"),
                option("Use Dynamical Occupancy Correction", 1, "Yes"),
                option("Display Enantiomer", 0, "No")):
        out += lines(2, [opt]) + [""]
    return out


def scattering_power(name, symbol, biso, refine=False):
    return lines(2, ['<ScatteringPowerAtom Name="%s" Symbol="%s">' % (name, symbol),
                     "  " + par("Biso", biso, refined=refine, lo=0.1, hi=5),
                     "  " + par("ML Error", 0.0),
                     '</ScatteringPowerAtom>'])


def anti_bump(pairs):
    return lines(3, ['<AntiBumpDistance ScattPow1="%s" ScattPow2="%s" AllowMerge="%d">%g'
                     '</AntiBumpDistance>' % (p1, p2, p1 == p2, d) for p1, p2, d in pairs])


# The wavelength of a tube with both lines is their centroid, K-alpha2 counting half:
# 1.5406 + 0.0038 / 3.
CU_TUBE_WAVELENGTH = 1.54184


def powder_pattern(name, crystal, background, profile, tube=False, zero=0.0, refine=False,
                   grid=(10, 0.02)):
    """Cu K-alpha1 through a monochromator, or both lines of a Cu tube; 2theta from 10 degrees
    by 0.02 degrees unless the grid says otherwise. refine frees the zero shift, the profile and
    the background points (for a fit of those at the published structure)."""
    u, v, w, eta0 = profile[:4]
    eta1 = profile[4] if len(profile) > 4 else 0.0
    out = lines(1, ['<PowderPattern Name="%s">' % name])
    out += lines(2, [par("2ThetaZero", zero, refined=refine, lo=-0.3 if refine else -2.8647890,
                         hi=0.3 if refine else 2.8647890),
                     par("2ThetaDisplacement", 0.0, lo=-2.8647890, hi=2.8647890),
                     par("2ThetaTransparency", 0.0, lo=-2.8647890, hi=2.8647890)])
    out += lines(2, [option("Use Integrated Profiles", 0, "Yes (recommended)")]) + [""]
    head = '<Radiation XRayTube="Cu" XRayTubeAlpha2Alpha1Ratio="0.5">' if tube else '<Radiation>'
    spectrum = option("Spectrum", 1, "X-Ray Tube") if tube else option("Spectrum", 0,
                                                                        "Monochromatic")
    out += lines(2, [head,
                     "  " + option("Radiation", 1, "X-Ray"),
                     "  " + spectrum,
                     '  <LinearPolarRate>0</LinearPolarRate>',
                     "  " + par("Wavelength", CU_TUBE_WAVELENGTH if tube else 1.5406, lo=0.01,
                                hi=20),
                     '</Radiation>',
                     '<MaxSinThetaOvLambda>10</MaxSinThetaOvLambda>'])
    out += [""]
    out += lines(2, ['<PowderPatternBackground Name="Background" Interpolation="Linear">',
                     '  <TThetaIntensityList>'])
    out += lines(4, ["%g %g %d " % (t, i, refine) for t, i in background])
    out += lines(2, ['  </TThetaIntensityList>', '</PowderPatternBackground>']) + [""]
    out += lines(2, ['<PowderPatternComponent Scale="1" Name="Background"/>']) + [""]
    out += lines(2, ['<PowderPatternCrystal Name="%s" Crystal="%s" IgnoreImagScattFact="1">'
                     % (crystal, crystal),
                     "  " + option("Profile Type", 2, "Pseudo-Voigt"),
                     "  " + par("U", u, refined=refine, lo=-1, hi=1),
                     "  " + par("V", v, refined=refine, lo=-1, hi=1),
                     "  " + par("W", w, refined=refine, lo=0, hi=1),
                     "  " + par("Eta0", eta0, refined=refine, lo=0, hi=1),
                     "  " + par("Eta1", eta1, refined=refine, lo=-1, hi=1),
                     "  " + par("globalBiso", 0.0, lo=-1, hi=1),
                     '</PowderPatternCrystal>']) + [""]
    out += lines(2, ['<PowderPatternComponent Scale="1" Name="%s"/>' % crystal]) + [""]
    out += lines(2, ['<IobsSigmaWeightList TThetaMin="%g" TThetaStep="%g">' % grid,
                     '</IobsSigmaWeightList>'])
    out += lines(1, ['</PowderPattern>'])
    return out


def optimizer(name, pattern, crystal):
    """Parallel tempering with its smart temperatures; the smallest moves fine enough for the
    last hundredth of an angstrom."""
    return lines(1, ['<GlobalOptimObj Name="%s">' % name]) + lines(2, [
        option("Algorithm", 1, "Parallel Tempering"),
        option("Temperature Schedule", 4, "Smart"),
        option("Save Best Config Regularly", 0, "No"),
        '<TempMaxMin>1 1e-06</TempMaxMin>',
        option("Displacement Amplitude Schedule", 3, "Exponential"),
        '<MutationMaxMin>8 0.01</MutationMaxMin>',
        '<RefinedObject ObjectType="Crystal" ObjectName="%s"/>' % crystal,
        '<RefinedObject ObjectType="PowderPattern" ObjectName="%s"/>' % pattern,
    ]) + lines(1, ['</GlobalOptimObj>'])


def environment(parts):
    return "\n".join(['<Varnex Date="2026-12-21T12:00:00GMT">'] + parts) + "\n</Varnex>"


# A background falling off from the low angles, as a sample holder and air give it.
BACKGROUND = [(5, 420), (20, 330), (35, 265), (50, 230), (70, 210), (95, 200)]
# U, V, W in square degrees and the pseudo-Voigt mixing: FWHM 0.08 degrees at low angles.
PROFILE = (0.01, -0.003, 0.0065, 0.5)


ANGLESITE_ATOMS = [("Pb", "Pb", 0.1879, 0.25, 0.1670), ("S", "S", 0.0633, 0.25, 0.6842),
                   ("O1", "O", 0.9083, 0.25, 0.5953), ("O2", "O", 0.1939, 0.25, 0.5428),
                   ("O3", "O", 0.0810, 0.0269, 0.8086)]


def anglesite_crystal(cell=(8.482, 5.398, 6.959), biso=(1.4, 0.7, 1.3), free_atoms=True,
                      refine_cell=False):
    out = crystal_head("PbSO4", "Pnma", *cell, refine_cell=refine_cell)
    out += scattering_power("Pb", "Pb", biso[0], refine_cell)
    out += scattering_power("S", "S", biso[1], refine_cell)
    out += scattering_power("O", "O", biso[2], refine_cell) + [""]
    for label, power, x, y, z in ANGLESITE_ATOMS:
        out += lines(2, ['<Atom Name="%s" ScattPow="%s">' % (label, power)])
        out += lines(3, [par(n, v, refined=free_atoms, limited=False) for n, v in
                         (("x", x), ("y", y), ("z", z))])
        out += lines(3, [par("Occup", 1.0, lo=0.01, hi=1)])
        out += lines(2, ['</Atom>'])
    out += [""]
    out += anti_bump([("O", "O", 2.3), ("Pb", "O", 2.3), ("S", "O", 1.3), ("Pb", "S", 3.0),
                      ("S", "S", 3.4), ("Pb", "Pb", 3.8)])
    return out + lines(1, ['</Crystal>'])


def anglesite():
    out = anglesite_crystal()
    out += powder_pattern("PbSO4 Cu Ka1", "PbSO4", BACKGROUND, PROFILE)
    out += optimizer("PbSO4 search", "PbSO4 Cu Ka1", "PbSO4")
    return environment(out)


def urea():
    a, c = 5.565, 4.684
    frac = {"C": (0, 0.5, 0.3260), "O": (0, 0.5, 0.5953), "N1": (0.1459, 0.6459, 0.1766),
            "H11": (0.2575, 0.7575, 0.2827), "H12": (0.1441, 0.6441, -0.0380)}

    def two_fold(p):  # -x, 1-y, z: the molecule's own two-fold axis through (0, 1/2, z)
        return (-p[0], 1 - p[1], p[2])

    frac["N2"], frac["H21"], frac["H22"] = (two_fold(frac[k]) for k in ("N1", "H11", "H12"))
    order = ["C", "O", "N1", "N2", "H11", "H12", "H21", "H22"]
    cart = {k: (frac[k][0] * a, frac[k][1] * a, frac[k][2] * c) for k in order}
    centre = [sum(cart[k][i] for k in order) / len(order) for i in range(3)]

    def dist(i, j):
        return math.dist(cart[i], cart[j])

    def angle(i, apex, j):
        u = [cart[i][k] - cart[apex][k] for k in range(3)]
        v = [cart[j][k] - cart[apex][k] for k in range(3)]
        return math.degrees(math.acos(sum(x * y for x, y in zip(u, v))
                                      / math.hypot(*u) / math.hypot(*v)))

    out = crystal_head("urea", "P-421m", a, a, c)
    for symbol, biso in (("C", 1.0), ("O", 1.0), ("N", 1.0), ("H", 2.0)):
        out += scattering_power(symbol, symbol, biso)
    out += [""]
    out += lines(2, ['<Molecule Name="urea">',
                     '  <Quaternion Q0="1" Q1="0" Q2="0" Q3="0" IsUnitQuaternion="1"/>'])
    out += lines(3, [par("x", centre[0] / a, refined=True, limited=False),
                     par("y", centre[1] / a, refined=True, limited=False),
                     par("z", centre[2] / c, refined=True, limited=False),
                     par("Occup", 1.0)])
    for k in order:
        x, y, z = (cart[k][i] - centre[i] for i in range(3))
        out += lines(3, ['<Atom Name="%s" ScattPow="%s" x="%.4f" y="%.4f" z="%.4f" Occup="1"/>'
                         % (k, k[0], x, y, z)])
    # Restraints at the published geometry: bonds within 0.02 A, angles within 1.5 degrees, the
    # molecule flat within 3 degrees.
    for i, j in (("C", "O"), ("C", "N1"), ("C", "N2"), ("N1", "H11"), ("N1", "H12"),
                 ("N2", "H21"), ("N2", "H22")):
        out += lines(3, ['<Bond Atom1="%s" Atom2="%s" Length="%.3f" Delta="0.02" Sigma="0.01" '
                         'BondOrder="1"/>' % (i, j, dist(i, j))])
    for i, apex, j in (("O", "C", "N1"), ("O", "C", "N2"), ("N1", "C", "N2"),
                       ("C", "N1", "H11"), ("C", "N1", "H12"), ("C", "N2", "H21"),
                       ("C", "N2", "H22")):
        out += lines(3, ['<BondAngle Atom1="%s" Atom2="%s" Atom3="%s" Angle="%.2f" Delta="1.5" '
                         'Sigma="1"/>' % (i, apex, j, angle(i, apex, j))])
    for h, n, torsion in (("H11", "N1", 0), ("H12", "N1", 180), ("H21", "N2", 0),
                          ("H22", "N2", 180)):
        out += lines(3, ['<DihedralAngle Atom1="O" Atom2="C" Atom3="%s" Atom4="%s" Angle="%d" '
                         'Delta="3" Sigma="2"/>' % (n, h, torsion)])
    out += lines(2, ['</Molecule>']) + [""]
    # Only pairs that the molecule's own atoms never come as close as: the crystal counts the
    # distances inside a molecule too.
    out += anti_bump([("O", "O", 3.0), ("C", "C", 3.2), ("N", "N", 2.2)])
    out += lines(1, ['</Crystal>'])
    out += powder_pattern("urea Cu Ka1", "urea", BACKGROUND, PROFILE)
    out += optimizer("urea search", "urea Cu Ka1", "urea")
    return environment(out)


# The measured pattern of PbSO4 (examples/PbSO4-CuKa.xys): what a fit of the cell, the zero
# shift, the profile and the background at the published structure gave (see the README).
MEASURED_CELL = (8.4810, 5.3981, 6.9599)
MEASURED_BISO = (1.4, 0.7, 1.3)
MEASURED_ZERO = -0.0429
MEASURED_PROFILE = (0.0895, -0.0541, 0.0212, 0.504, 0.0)
MEASURED_BACKGROUND = [(10, 93), (15, 115), (20, 132), (25, 114), (30, 110), (35, 122),
                       (40, 135), (50, 147), (60, 152), (70, 152), (80, 151), (90, 152),
                       (100, 158), (110, 174), (120, 195), (130, 220), (140, 241), (150, 253),
                       (160, 262)]


def anglesite_measured(fit=False):
    """The measured Cu K-alpha pattern: both lines of the tube, the zero shift, profile and
    background of a user's fit. With fit, the atoms stay at the published structure and the
    cell, zero shift, profile and background are free instead."""
    out = anglesite_crystal(MEASURED_CELL, MEASURED_BISO, free_atoms=not fit, refine_cell=fit)
    out += powder_pattern("PbSO4 Cu Ka", "PbSO4", MEASURED_BACKGROUND, MEASURED_PROFILE,
                          tube=True, zero=MEASURED_ZERO, refine=fit, grid=(10, 0.025))
    out += optimizer("PbSO4 measured search", "PbSO4 Cu Ka", "PbSO4")
    return environment(out)


def main():
    import sys
    if "--fit" in sys.argv:
        sys.stdout.write(anglesite_measured(fit=True))
        return
    for name, text in (("PbSO4", anglesite()), ("urea", urea()),
                       ("PbSO4-CuKa", anglesite_measured())):
        with open(os.path.join(EXAMPLES, name + "-published.xml"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
