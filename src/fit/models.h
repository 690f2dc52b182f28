#pragma once

#include <span>
#include <string_view>

#include "fit/model.h"

namespace hartmann {

// The dispersion formulas the report knows, in the order of its comparison table; Hartmann's
// formula first.
std::span<const Model> DispersionModels();

// The model of that name, or null.
const Model* FindModel(std::string_view name);

// n = n0 + c / (x - x0), parameters (n0, c, x0), x in the file's unit.
const Model& HartmannModel();

// How many formulas the table holds, as a German word ("sechs"), for the texts.
std::string_view FormulaCountInGerman();

}  // namespace hartmann
