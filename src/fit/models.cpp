#include "fit/models.h"

#include <cmath>
#include <cstddef>
#include <iterator>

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

// Herzberger's formula: n = A + B L + C L² + D λ² + E λ⁴ + F λ⁶ with L = 1 / (λ² - 0.028).
void EvaluateHerzberger(const Parameters& p, std::span<const double> x, double* n,
                        double* jacobian) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double l2 = x[i] * x[i];
    const double big_l = 1.0 / (l2 - 0.028);
    const double terms[6] = {1.0, big_l, big_l * big_l, l2, l2 * l2, l2 * l2 * l2};
    double sum = 0.0;
    for (std::size_t j = 0; j < 6; ++j) sum += p[j] * terms[j];
    n[i] = sum;
    if (jacobian != nullptr) {
      for (std::size_t j = 0; j < 6; ++j) jacobian[6 * i + j] = terms[j];
    }
  }
}

// Schott's six terms of n²: 1, λ², λ⁻², λ⁻⁴, λ⁻⁶, λ⁻⁸.
void SchottTerms(double x, double* terms) {
  const double l2 = x * x;
  const double q = 1.0 / l2;
  terms[0] = 1.0;
  terms[1] = l2;
  terms[2] = q;
  terms[3] = q * q;
  terms[4] = q * q * q;
  terms[5] = q * q * q * q;
}

// n = √(A0 + A1 λ² + A2 λ⁻² + A3 λ⁻⁴ + A4 λ⁻⁶ + A5 λ⁻⁸); dn/dAj = (term j) / (2 n).
void EvaluateSchott(const Parameters& p, std::span<const double> x, double* n, double* jacobian) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    double terms[6];
    SchottTerms(x[i], terms);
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

// Two terms: (B1, C1, B2, C2); both poles below the data, or one beyond it.
constexpr PoleLayout kTwoTerms{2, {0, 2}, {1, 3}, {0, 1}, 2};
// Three terms: (B1, B2, B3, C1, C2, C3), as the glass catalogues list them; two poles below
// the data and one beyond it, as in every glass, or any other share.
constexpr PoleLayout kThreeTerms{3, {0, 1, 2}, {3, 4, 5}, {1, 0, 2}, 3};

// n = √(1 + Σ Bi λ² / (λ² - Ci)) over the terms of the layout. dn/dBi = λ² / (λ² - Ci) / (2 n),
// dn/dCi = Bi λ² / (λ² - Ci)² / (2 n).
template <const PoleLayout& kLayout>
void EvaluateSellmeier(const Parameters& p, std::span<const double> x, double* n,
                       double* jacobian) {
  constexpr std::size_t kTerms = kLayout.terms;
  constexpr std::size_t k = 2 * kTerms;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double l2 = x[i] * x[i];
    double ratio[kTerms];
    double n2 = 1.0;
    for (std::size_t t = 0; t < kTerms; ++t) {
      ratio[t] = l2 / (l2 - p[kLayout.c[t]]);
      n2 += p[kLayout.b[t]] * ratio[t];
    }
    n[i] = std::sqrt(n2);
    if (jacobian != nullptr) {
      double* row = jacobian + k * i;
      const double half_over_n = 0.5 / n[i];
      for (std::size_t t = 0; t < kTerms; ++t) {
        row[kLayout.b[t]] = ratio[t] * half_over_n;
        row[kLayout.c[t]] = p[kLayout.b[t]] * ratio[t] * ratio[t] / l2 * half_over_n;
      }
    }
  }
}

constexpr Model Entry(std::string_view name, std::string_view formula,
                      std::array<std::string_view, kMostParameters> names, std::size_t k,
                      decltype(Model::evaluate) evaluate, FitKind kind, std::string_view german,
                      const char* colour) {
  Model model;
  model.name = name;
  model.formula = formula;
  model.k = k;
  model.parameter_names = names;
  model.linear = kind == FitKind::kLinear;
  model.evaluate = evaluate;
  model.kind = kind;
  model.german = german;
  model.colour = colour;
  return model;
}

constexpr Model Squares(Model model, void (*terms)(double, double*)) {
  model.square_terms = terms;
  return model;
}

constexpr Model Poles(Model model, const PoleLayout& layout, std::string_view note) {
  model.poles = layout;
  model.german_note = note;
  return model;
}

// The table, in the order of the comparison. The colours are those of common plotting
// tools; Hartmann's is the red of the report's own curve.
constexpr Model kModels[] = {
    Entry("hartmann", "n = n0 + c / (x - x0)", {"n0", "c", "x0"}, 3, EvaluateHartmann,
          FitKind::kHartmann, "der Hartmann-Formel", "#d62728"),
    Entry("cauchy", "n = A + B / λ² + C / λ⁴", {"A", "B", "C"}, 3, EvaluateCauchy, FitKind::kLinear,
          "der Cauchy-Formel", "#2ca02c"),
    Entry("conrady", "n = n0 + A / λ + B / λ^3.5", {"n0", "A", "B"}, 3, EvaluateConrady,
          FitKind::kLinear, "der Conrady-Formel", "#9467bd"),
    Squares(Entry("schott", "n² = A0 + A1 λ² + A2 λ⁻² + A3 λ⁻⁴ + A4 λ⁻⁶ + A5 λ⁻⁸",
                  {"A0", "A1", "A2", "A3", "A4", "A5"}, 6, EvaluateSchott, FitKind::kLinearSquare,
                  "der Schott-Formel", "#8c564b"),
            SchottTerms),
    Poles(Entry("sellmeier2", "n² = 1 + B1 λ² / (λ² - C1) + B2 λ² / (λ² - C2)",
                {"B1", "C1", "B2", "C2"}, 4, EvaluateSellmeier<kTwoTerms>, FitKind::kPoles,
                "der Sellmeier-Formel", "#e377c2"),
          kTwoTerms, "2 Terme, "),
    Poles(Entry("sellmeier3", "n² = 1 + B1 λ² / (λ² - C1) + B2 λ² / (λ² - C2) + B3 λ² / (λ² - C3)",
                {"B1", "B2", "B3", "C1", "C2", "C3"}, 6, EvaluateSellmeier<kThreeTerms>,
                FitKind::kPoles, "der Sellmeier-Formel", "#ff7f0e"),
          kThreeTerms, "3 Terme, "),
    Entry("herzberger", "n = A + B L + C L² + D λ² + E λ⁴ + F λ⁶, L = 1 / (λ² - 0.028)",
          {"A", "B", "C", "D", "E", "F"}, 6, EvaluateHerzberger, FitKind::kLinear,
          "der Herzberger-Formel", "#17becf"),
};

constexpr bool TableIsSound() {
  for (const Model& model : kModels) {
    if (model.k > kMostParameters || model.k == 0) return false;
    if (model.kind == FitKind::kPoles &&
        (2 * model.poles.terms != model.k || model.poles.layouts == 0)) {
      return false;
    }
    if (model.kind == FitKind::kLinearSquare && model.square_terms == nullptr) return false;
  }
  return kModels[0].kind == FitKind::kHartmann;
}
static_assert(TableIsSound(), "every formula within kMostParameters, its facts complete");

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

std::string_view FormulaCountInGerman() {
  constexpr std::string_view kWords[] = {"null",   "eine", "zwei", "drei", "vier", "fünf", "sechs",
                                         "sieben", "acht", "neun", "zehn", "elf",  "zwölf"};
  constexpr std::size_t kCount = std::size(kModels);
  static_assert(kCount < std::size(kWords), "a word for the number of formulas");
  return kWords[kCount];
}

}  // namespace hartmann
