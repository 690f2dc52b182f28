#pragma once

#include <string>
#include <vector>

#include "adjustment/iteration_result.h"
#include "adjustment/model_parameters.h"

namespace hartmann {

inline constexpr char16_t kResultBoxTitle[] = u"Ergebnis";

// The result box's text: the three parameters on one line, the model formula on the next.
std::u16string BuildResultBoxText(const ModelParameters& parameters);

// The ten console lines of one iteration: parameters, mean errors and the prompt.
std::vector<std::u16string> BuildReportLines(const ModelParameters& parameters,
                                             const MeanErrors& errors);

// First phase of the report: the result box, which blocks until it is dismissed.
void ShowIterationResultBox(const ModelParameters& parameters);

// Second phase: the ten console lines. False when the console no longer takes output.
bool PrintIterationReportLines(const ModelParameters& parameters, const MeanErrors& errors);

}  // namespace hartmann
