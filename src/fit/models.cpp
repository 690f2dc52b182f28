#include "fit/models.h"

#include <cmath>
#include <cstddef>

namespace hartmann {
namespace {

// n = n0 + c / d with d = x - x0 (divided, not multiplied by 1 / d, so that n is the same
// double wherever the report evaluates it); dn/dn0 = 1, dn/dc = 1 / d, dn/dx0 = c / d².
void EvaluateHartmann(const Parameters& p, std::span<const double> x, double* n, double* jacobian) {
  const double n0 = p[0];
  const double c = p[1];
  const double x0 = p[2];
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double d = x[i] - x0;
    n[i] = n0 + c / d;
    if (jacobian != nullptr) {
      const double q = 1.0 / d;
      double* row = jacobian + 3 * i;
      row[0] = 1.0;
      row[1] = q;
      row[2] = c * q * q;
    }
  }
}

// n = A + B / λ² + C / λ⁴; the gradient is the three terms' functions of λ.
void EvaluateCauchy(const Parameters& p, std::span<const double> x, double* n, double* jacobian) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double q = 1.0 / (x[i] * x[i]);
    const double q2 = q * q;
    n[i] = p[0] + p[1] * q + p[2] * q2;
    if (jacobian != nullptr) {
      double* row = jacobian + 3 * i;
      row[0] = 1.0;
      row[1] = q;
      row[2] = q2;
    }
  }
}

// n = n0 + A / λ + B / λ^3.5, with λ^3.5 = λ³ √λ.
void EvaluateConrady(const Parameters& p, std::span<const double> x, double* n, double* jacobian) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double l = x[i];
    const double q1 = 1.0 / l;
    const double q35 = 1.0 / (l * l * l * std::sqrt(l));
    n[i] = p[0] + p[1] * q1 + p[2] * q35;
    if (jacobian != nullptr) {
      double* row = jacobian + 3 * i;
      row[0] = 1.0;
      row[1] = q1;
      row[2] = q35;
    }
  }
}

// n = √(A0 + A1 λ² + A2 λ⁻² + A3 λ⁻⁴ + A4 λ⁻⁶ + A5 λ⁻⁸); dn/dAj = (term j) / (2 n).
void EvaluateSchott(const Parameters& p, std::span<const double> x, double* n, double* jacobian) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double l2 = x[i] * x[i];
    const double q = 1.0 / l2;
    const double terms[6] = {1.0, l2, q, q * q, q * q * q, q * q * q * q};
    double n2 = 0.0;
    for (std::size_t j = 0; j < 6; ++j) n2 += p[j] * terms[j];
    n[i] = std::sqrt(n2);
    if (jacobian != nullptr) {
      double* row = jacobian + 6 * i;
      const double half_over_n = 0.5 / n[i];
      for (std::size_t j = 0; j < 6; ++j) row[j] = terms[j] * half_over_n;
    }
  }
}

// n = √(1 + Σ Bi λ² / (λ² - Ci)) over the terms; b_at and c_at say where Bi and Ci stand in
// the parameters. dn/dBi = λ² / (λ² - Ci) / (2 n), dn/dCi = Bi λ² / (λ² - Ci)² / (2 n).
template <std::size_t kTerms>
void EvaluateSellmeier(const Parameters& p, std::span<const double> x, double* n, double* jacobian,
                       const std::size_t (&b_at)[kTerms], const std::size_t (&c_at)[kTerms]) {
  constexpr std::size_t k = 2 * kTerms;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double l2 = x[i] * x[i];
    double ratio[kTerms];
    double n2 = 1.0;
    for (std::size_t t = 0; t < kTerms; ++t) {
      ratio[t] = l2 / (l2 - p[c_at[t]]);
      n2 += p[b_at[t]] * ratio[t];
    }
    n[i] = std::sqrt(n2);
    if (jacobian != nullptr) {
      double* row = jacobian + k * i;
      const double half_over_n = 0.5 / n[i];
      for (std::size_t t = 0; t < kTerms; ++t) {
        row[b_at[t]] = ratio[t] * half_over_n;
        row[c_at[t]] = p[b_at[t]] * ratio[t] * ratio[t] / l2 * half_over_n;
      }
    }
  }
}

// Two terms: (B1, C1, B2, C2).
void EvaluateSellmeier2(const Parameters& p, std::span<const double> x, double* n,
                        double* jacobian) {
  static constexpr std::size_t kB[2] = {0, 2};
  static constexpr std::size_t kC[2] = {1, 3};
  EvaluateSellmeier<2>(p, x, n, jacobian, kB, kC);
}

// Three terms: (B1, B2, B3, C1, C2, C3), as the glass catalogues list them.
void EvaluateSellmeier3(const Parameters& p, std::span<const double> x, double* n,
                        double* jacobian) {
  static constexpr std::size_t kB[3] = {0, 1, 2};
  static constexpr std::size_t kC[3] = {3, 4, 5};
  EvaluateSellmeier<3>(p, x, n, jacobian, kB, kC);
}

const Model kModels[] = {
    {"hartmann", "n = n0 + c / (x - x0)", 3, {"n0", "c", "x0"}, false, EvaluateHartmann},
    {"cauchy", "n = A + B / λ² + C / λ⁴", 3, {"A", "B", "C"}, true, EvaluateCauchy},
    {"conrady", "n = n0 + A / λ + B / λ^3.5", 3, {"n0", "A", "B"}, true, EvaluateConrady},
    {"schott",
     "n² = A0 + A1 λ² + A2 λ⁻² + A3 λ⁻⁴ + A4 λ⁻⁶ + A5 λ⁻⁸",
     6,
     {"A0", "A1", "A2", "A3", "A4", "A5"},
     false,
     EvaluateSchott},
    {"sellmeier2",
     "n² = 1 + B1 λ² / (λ² - C1) + B2 λ² / (λ² - C2)",
     4,
     {"B1", "C1", "B2", "C2"},
     false,
     EvaluateSellmeier2},
    {"sellmeier3",
     "n² = 1 + B1 λ² / (λ² - C1) + B2 λ² / (λ² - C2) + B3 λ² / (λ² - C3)",
     6,
     {"B1", "B2", "B3", "C1", "C2", "C3"},
     false,
     EvaluateSellmeier3},
};

}  // namespace

std::span<const Model> DispersionModels() {
  return kModels;
}

const Model* FindModel(std::string_view name) {
  for (const Model& model : kModels) {
    if (model.name == name) return &model;
  }
  return nullptr;
}

const Model& HartmannModel() {
  return kModels[0];
}

}  // namespace hartmann
