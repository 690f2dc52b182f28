#include "interactive/iteration_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace hartmann {
namespace {

TEST(IterationReport, ResultBoxShowsTheParametersAndTheModel) {
  EXPECT_EQ(BuildResultBoxText({1.503f, 27.533f, 165.333f}),
            u"n0=1.503       c=27.533       x0=165.333\nn = n0 + c / (x - x0)");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(BuildResultBoxText({nan, -std::numeric_limits<float>::infinity(), -0.0f}),
            u"n0=NaN       c=-Infinity       x0=0.000\nn = n0 + c / (x - x0)");
}

TEST(IterationReport, TenConsoleLines) {
  const std::vector<std::u16string> expected = {
      u"Ergebnis n0 :  1.500",
      u"Ergebnis   c :  20.000",
      u"Ergebnis x0 :  100.000",
      u"",
      u"mittlerer Fehler n0 :  0.001",
      u"mittlerer Fehler   c :  0.250",
      u"mittlerer Fehler x0 :  NaN",
      u"",
      u"Bitte ENTER dr\u00FCcken f\u00FCr eine weitere N\u00E4herungsschleife",
      u"",
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(BuildReportLines({1.5f, 20.0f, 100.0f}, {0.0012f, 0.25f, nan}), expected);
}

TEST(IterationReport, TheCValuesStandOneColumnFurtherRight) {
  const std::vector<std::u16string> lines =
      BuildReportLines({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f});
  for (const std::size_t c_line : {1u, 5u}) {
    SCOPED_TRACE(c_line);
    const std::size_t colon = lines[c_line].find(u':');
    EXPECT_EQ(colon, lines[c_line - 1].find(u':') + 1);
    EXPECT_EQ(colon, lines[c_line + 1].find(u':') + 1);
    EXPECT_EQ(lines[c_line].substr(colon), u":  " + lines[c_line].substr(colon + 3));
  }
}

}  // namespace
}  // namespace hartmann
