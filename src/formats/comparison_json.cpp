#include "formats/comparison_json.h"

#include <cstddef>
#include <limits>
#include <string>

#include "formats/json_text.h"
#include "formats/number_text.h"

namespace hartmann {
namespace {

std::string Named(const ComparedModel& m, const Parameters& values) {
  std::string text = "{";
  for (std::size_t j = 0; j < m.model->k; ++j) {
    if (j > 0) text += ",";
    text += JsonString(m.model->parameter_names[j]) + ":" + ShortestDouble(values[j]);
  }
  return text + "}";
}

std::string Entry(const ComparedModel& m) {
  std::string text = "{\"name\":" + JsonString(m.model->name);
  if (!m.skipped.empty()) {
    return text + ",\"converged\":false,\"skipped\":" + JsonString(m.skipped) + "}";
  }
  const auto key = [&text](const char* name, double value) {
    text.append(",\"").append(name).append("\":").append(ShortestDouble(value));
  };
  text += ",\"k\":" + std::to_string(m.model->k);
  text += m.converged ? ",\"converged\":true" : ",\"converged\":false";
  if (!m.converged) text += ",\"not_converged\":" + JsonString(m.not_converged);
  text += ",\"parameters\":" + Named(m, m.fit.p);
  text += ",\"errors\":" + Named(m, m.errors);
  text += ",\"undetermined\":[";
  bool first = true;
  for (std::size_t j = 0; j < m.model->k; ++j) {
    if (!m.undetermined[j]) continue;
    if (!first) text += ",";
    text += JsonString(m.model->parameter_names[j]);
    first = false;
  }
  text += "]";
  key("ss", m.ss);
  key("m0", m.m0);
  key("aicc", m.aicc);
  key("bic", m.bic);
  key("delta_aicc", m.delta_aicc);
  key("weight", m.weight);
  const double no_value = std::numeric_limits<double>::quiet_NaN();
  key("runs_z", m.tests.runs_test ? m.tests.runs_z : no_value);
  key("runs_p", m.tests.runs_test ? m.tests.runs_p : no_value);
  key("durbin_watson", m.tests.durbin_watson);
  key("residual_rms", m.residual_rms);
  key("residual_max", m.residual_max);
  key("nd", m.has_abbe ? m.nd.value : no_value);
  key("vd", m.has_abbe ? m.vd.value : no_value);
  key("vd_error", m.has_abbe ? m.vd.error : no_value);
  return text + "}";
}

}  // namespace

std::string ComparisonJson(const ModelComparison& comparison) {
  std::string text = ",\"models\":[";
  for (std::size_t m = 0; m < comparison.models.size(); ++m) {
    if (m > 0) text += ",";
    text += Entry(comparison.models[m]);
  }
  text += "],\"best_model\":";
  text +=
      comparison.best < 0
          ? std::string("null")
          : JsonString(comparison.models[static_cast<std::size_t>(comparison.best)].model->name);
  return text;
}

}  // namespace hartmann
