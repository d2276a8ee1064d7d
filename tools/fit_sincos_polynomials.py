#!/usr/bin/python3
"""Fits the polynomials of the structure-factor kernel (diffraction/GeomStructFactorKernel.cpp).

    python3 tools/fit_sincos_polynomials.py

cos(2 pi u) = C(u^2) and sin(2 pi u) = u S(u^2) on |u| <= 1/2 (u in turns), minimax in the
absolute error (Lawson's iteration on Chebyshev nodes). Prints the coefficients, constant term
first, and the largest error of the float evaluation (Horner in single precision) on a fine grid.
"""

import numpy as np


def fit(func, odd, degree):
    n = 6000
    u = 0.5 * np.cos(np.pi * (np.arange(n) + 0.5) / n)
    x = u * u
    y = func(u) / u if odd else func(u)
    scale = np.abs(u) if odd else np.ones_like(u)
    basis = np.vstack([x ** i for i in range(degree + 1)]).T
    weight = np.ones_like(u) / n
    for _ in range(300):
        sw = scale * np.sqrt(weight)
        coef, *_ = np.linalg.lstsq(basis * sw[:, None], y * sw, rcond=None)
        residual = np.abs((basis @ coef - y) * scale)
        weight = weight * residual
        weight /= weight.sum()
    return coef


def float_error(func, odd, coef):
    u = np.linspace(-0.5, 0.5, 2000001).astype(np.float32)
    x = u * u
    p = np.float32(coef[-1])
    for c in coef[-2::-1]:
        p = (p * x + np.float32(c)).astype(np.float32)
    if odd:
        p = (p * u).astype(np.float32)
    return np.max(np.abs(p.astype(np.float64) - func(u.astype(np.float64))))


def main():
    cos2pi = lambda u: np.cos(2 * np.pi * u)
    sin2pi = lambda u: np.sin(2 * np.pi * u)
    for name, func, odd, degree in (("exact cos", cos2pi, False, 6), ("exact sin", sin2pi, True, 5),
                                    ("fast cos", cos2pi, False, 4), ("fast sin", sin2pi, True, 4)):
        coef = fit(func, odd, degree)
        print("%s: max float error %.2e" % (name, float_error(func, odd, coef)))
        print("   " + ", ".join("%.9ef" % c for c in coef))


if __name__ == "__main__":
    main()
