#pragma once

#include <string>

#include "fit/compare_models.h"

namespace hartmann {

// The comparison's part of a JSON report: `,"models":[...],"best_model":...`, the models in
// the order of the table, each {name, k, parameters, errors, ss, m0, aicc, bic, delta_aicc,
// weight, runs_z, runs_p, durbin_watson, residual_rms, residual_max, nd, vd, vd_error} or
// {name, skipped}; best_model the name of the lowest AICc or null.
std::string ComparisonJson(const ModelComparison& comparison);

}  // namespace hartmann
