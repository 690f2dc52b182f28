#include "fit/models.h"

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

const Model kModels[] = {
    {"hartmann", "n = n0 + c / (x - x0)", 3, {"n0", "c", "x0"}, false, EvaluateHartmann},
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
