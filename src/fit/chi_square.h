#pragma once

namespace hartmann {

// P(X >= chi2) for X chi-square distributed with dof degrees of freedom: the regularised upper
// incomplete gamma function Q(dof / 2, chi2 / 2). NaN for dof <= 0 or chi2 < 0 or NaN.
double ChiSquareUpperTail(double chi2, double dof);

}  // namespace hartmann
