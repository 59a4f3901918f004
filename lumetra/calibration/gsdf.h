// The Grayscale Standard Display Function (JND index <-> luminance) and the luminance of
// a hardcopy density. No Qt here.
#pragma once

namespace lumetra {

// The range of JND indices the function is defined for, and its luminances there.
constexpr double kGsdfMinJnd = 1.0;
constexpr double kGsdfMaxJnd = 1023.0;
constexpr double kGsdfMinLuminance = 0.05;    // cd/m2, GsdfLuminance(1) rounded
constexpr double kGsdfMaxLuminance = 3993.4;  // cd/m2, GsdfLuminance(1023) rounded

// Hardcopy viewing defaults: light-box illumination L0 and reflected ambient light La.
constexpr double kDefaultIllumination = 2000.0;  // cd/m2
constexpr double kDefaultAmbient = 10.0;         // cd/m2

// Luminance in cd/m2 of the JND index j (the standard's rational function of ln j, in
// double precision). j must be positive; the result is meaningful for 1 <= j <= 1023.
double GsdfLuminance(double j);

// The JND index of a luminance by the standard's polynomial in log10 L. It is close to,
// but not exactly, the inverse of GsdfLuminance (up to about 0.1 JND apart over 1..1023).
double GsdfJndIndexPolynomial(double luminance);

// The JND index j with GsdfLuminance(j) == luminance: the polynomial's value refined by
// Newton steps on GsdfLuminance, so that both directions agree to about 1e-10 JND.
// NaN for a luminance that is not positive.
double GsdfJndIndex(double luminance);

// Luminance of a print of optical density D seen on a light box of illumination L0 with
// reflected ambient light La: L = La + L0 * 10^-D.
double HardcopyLuminance(double density, double illumination, double ambient);

// The density that gives luminance L under L0 and La (the inverse of HardcopyLuminance);
// NaN when L <= La.
double HardcopyDensity(double luminance, double illumination, double ambient);

}  // namespace lumetra
