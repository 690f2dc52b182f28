#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_desktop_report.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// The page's name in the cache comes from the first file's name: it must be a name every
// file system takes, never a path elsewhere or a hidden file.
TEST(DesktopReportPageName, AfterTheFirstFileSafeEverywhere) {
  struct Row {
    std::vector<std::u16string> files;
    std::u16string name;
  };
  const Row rows[] = {
      {{u"/home/anna/Messung Glas 1.csv"}, u"Messung Glas 1.html"},
      {{u"C:\\Users\\anna\\n-bk7.txt"}, u"n-bk7.html"},
      {{u"daten/a.csv", u"b.csv", u"c.csv"}, u"a-und-2-weitere.html"},
      {{u"Wellenlänge.csv"}, u"Wellenlänge.html"},
      {{u"messung"}, u"messung.html"},
      {{u"archiv.tar.csv"}, u"archiv.tar.html"},
      {{u"/daten/.versteckt.csv"}, u"versteckt.html"},
      {{u"/daten/..csv"}, u"bericht.html"},
      {{u"/daten/"}, u"bericht.html"},
      {{u"a:b*c?d\"e<f>g|h.csv"}, u"a_b_c_d_e_f_g_h.html"},
      {{u"zeile\nzwei\t.csv"}, u"zeile_zwei_.html"},
      {{u" .csv"}, u"bericht.html"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.files.front()));
    EXPECT_EQ(DesktopReportPageName(row.files), row.name);
  }
}

TEST(DesktopReportPageName, LongNamesAreCutWithoutSplittingACharacter) {
  // 79 letters and then a character outside the basic plane (two UTF-16 units).
  const std::u16string stem = std::u16string(79, u'a') + u"\U0001D706" + u"bbb";
  const std::u16string name = DesktopReportPageName({stem + u".csv"});
  EXPECT_EQ(name, std::u16string(79, u'a') + u".html");
}

}  // namespace
}  // namespace hartmann
