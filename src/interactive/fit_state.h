#pragma once

#include <string>

#include "adjustment/iteration_result.h"
#include "adjustment/model_parameters.h"
#include "measurements/load_notes.h"
#include "measurements/measurement_table.h"

namespace hartmann {

// The one state record of the program; it lives until the process ends.
struct FitState {
  std::u16string default_file = u"C:\\TMP*";
  std::u16string data_path;  // empty when the user cancelled the chooser
  MeasurementTable table;
  LoadNotes load_notes;  // the lines the load read oddly, for the box "Hinweis"
  ModelParameters parameters;
  IterationResult last_iteration;
  MeanErrors mean_errors;
};

}  // namespace hartmann
