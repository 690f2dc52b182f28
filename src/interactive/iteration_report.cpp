/*
 * Turns the parameters of one iteration and their mean errors into German text and shows it in two
 * steps, a box first and console lines after it. The Build functions only make the text; the other
 * two hand it to the platform. Nothing is kept between calls, so the caller passes the current
 * values on each pass of its loop.
 */
#include "interactive/iteration_report.h"

#include "interactive/format_decimal.h"
#include "platform/console.h"
#include "platform/message_box.h"

namespace hartmann {
namespace {

// Shared by the box and the console lines, so a parameter reads the same in both; a mean error of
// 0.0004 shows as 0.000.
constexpr int kDecimals = 3;

std::u16string Format(float value) {
  return FormatDecimal(value, kDecimals);
}

}  // namespace

std::u16string BuildResultBoxText(const ModelParameters& parameters) {
  return u"n0=" + Format(parameters.n0) + u"       c=" + Format(parameters.c) + u"       x0=" +
         Format(parameters.x0) + u"\n" + u"n = n0 + c / (x - x0)";
}

std::vector<std::u16string> BuildReportLines(const ModelParameters& parameters,
                                             const MeanErrors& errors) {
  // The c labels carry three spaces before the one-letter name, so their values stand one
  // column to the right of those of n0 and x0.
  return {
      u"Ergebnis n0 :  " + Format(parameters.n0),
      u"Ergebnis   c :  " + Format(parameters.c),
      u"Ergebnis x0 :  " + Format(parameters.x0),
      u"",
      u"mittlerer Fehler n0 :  " + Format(errors.m_n0),
      u"mittlerer Fehler   c :  " + Format(errors.m_c),
      u"mittlerer Fehler x0 :  " + Format(errors.m_x0),
      u"",
      u"Bitte ENTER drücken für eine weitere Näherungsschleife",
      u"",
  };
}

void ShowIterationResultBox(const ModelParameters& parameters) {
  platform::ShowResultBox(kResultBoxTitle, BuildResultBoxText(parameters));
}

bool PrintIterationReportLines(const ModelParameters& parameters, const MeanErrors& errors) {
  for (const std::u16string& line : BuildReportLines(parameters, errors)) {
    // Stops at the first line that fails, leaving the rest unprinted; RunHartmannFit then returns
    // kExitOutputLost instead of waiting for ENTER.
    if (!platform::PrintLine(line)) return false;
  }
  return true;
}

}  // namespace hartmann
