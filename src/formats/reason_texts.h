#pragma once

#include <string>

#include "fit/file_report.h"

namespace hartmann {

// Why there is no fit: German for the text report and standard error, English for JSON.
std::string NoFitText(const FileReport& report);

// What χ² says of the uncertainties a weighted fit was given, in a German sentence: "Die
// Streuung passt zu den angegebenen Unsicherheiten (p = 0,43)".
std::string ChiSquareVerdict(const FileReport& report);

// The lenient reading left out too many data lines: how many of how many.
std::string LeftOutText(const FileReport& report);
std::string NoFitKey(const FileReport& report);

// How the fit ended: "konvergiert nach 5 Iterationen (...)", "nicht konvergiert ...".
std::string FitEndText(const FileReport& report);

// The English sentences of the JSON "problem": why values are null. Empty when none are.
std::string ProblemText(const FileReport& report);

}  // namespace hartmann
