// The few mathematical functions whose last bits differ from one C library to another (glibc's,
// and MinGW's on Windows, differ in a quarter of the cubes taken by pow and in one hypot in
// seven), written out here so that results are the same bytes on every system: from nothing but
// arithmetic, sqrt and (for the logarithm) log, each gives the bits glibc gives wherever the
// analysis takes it.
#pragma once

namespace vorlan {

// sqrt(x * x + y * y) without overflow or underflow, with Borges' correction of the rounded square
// root (the steps glibc's hypot takes).
double hypotenuse(double x, double y);

// x * x * x rounded once, for any x whose cube is a normal number or 0: what glibc's pow(x, 3.0)
// gives on every tricube weight, though not on every argument.
double cube(double x);

// The double nearest to 10 to the power `exponent`.
double powerOfTen(int exponent);

// log10(x) as the classic reduction computes it: the binary exponent times log10(2), in two parts,
// plus log(mantissa) / ln(10).
double decimalLogarithm(double x);

} // namespace vorlan
