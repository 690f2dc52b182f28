#include "platform/gtk/chooser_filter.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace hartmann::platform {
namespace {

std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// Filters as "label=pattern,pattern;label=..." so that a failing row reads plainly.
std::string Describe(const std::vector<ChooserFilter>& filters) {
  std::string out;
  for (const ChooserFilter& filter : filters) {
    out += Narrow(filter.label) + "=";
    for (std::size_t k = 0; k < filter.patterns.size(); ++k) {
      if (k > 0) out += ",";
      out += Narrow(filter.patterns[k]);
    }
    out += ";";
  }
  return out;
}

TEST(SplitChooserFilterTest, GivesLabelsAndPatternsInOrder) {
  struct Row {
    std::u16string filter;
    std::string expected;
  };
  const Row rows[] = {
      // "*.*" lets every file through, also one without a dot in its name.
      {u"Alle (*.*)|*.*", "Alle (*.*)=*;"},
      {u"Messwerte|*.csv;*.txt|Alle|*", "Messwerte=*.csv,*.txt;Alle=*;"},
      {u"Gemischt|*.*;*.csv", "Gemischt=*,*.csv;"},
      {u"Doppelt|*.csv;;*.txt;", "Doppelt=*.csv,*.txt;"},
      // A label without a pattern offers nothing to choose.
      {u"Nur ein Name", ""},
      {u"Leer|", ""},
      {u"Text|*.txt|Rest", "Text=*.txt;"},
      {u"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.filter));
    EXPECT_EQ(Describe(SplitChooserFilter(row.filter)), row.expected);
  }
}

// The data-file entry follows the given ones, so the first given entry stays selected.
TEST(ChooserFiltersWithMeasurementDataTest, AddsTheDataFileEntryLast) {
  struct Row {
    std::u16string filter;
    std::string expected;
  };
  const Row rows[] = {
      {u"Alle (*.*)|*.*", "Alle (*.*)=*;Messdaten (*.csv, *.txt, *.dat)=*.csv,*.txt,*.dat;"},
      {u"", "Messdaten (*.csv, *.txt, *.dat)=*.csv,*.txt,*.dat;"},
      // An entry of that label already there is not doubled.
      {u"Messdaten (*.csv, *.txt, *.dat)|*.csv|Alle|*",
       "Messdaten (*.csv, *.txt, *.dat)=*.csv;Alle=*;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.filter));
    EXPECT_EQ(Describe(ChooserFiltersWithMeasurementData(row.filter)), row.expected);
  }
}

TEST(CaseInsensitivePatternTest, BracketsEachLetterInBothCases) {
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"*.csv", u"*.[cC][sS][vV]"},
      {u"*.DAT", u"*.[dD][aA][tT]"},
      {u"*", u"*"},
      {u"mess_?2.t*", u"[mM][eE][sS][sS]_?2.[tT]*"},
      {u"*.[ct]sv", u"*.[ct][sS][vV]"},
      {u"ä*.txt", u"ä*.[tT][xX][tT]"},
  };
  for (const auto& [pattern, expected] : rows) {
    SCOPED_TRACE(Narrow(pattern));
    EXPECT_EQ(CaseInsensitivePattern(pattern), expected);
  }
}

// GTK itself, given the patterns as the chooser gives them, lets the data files through
// whatever their letter case, and nothing else.
TEST(CaseInsensitivePatternTest, GtkFilterTakesDataFilesInAnyCase) {
  const ChooserFilter data = ChooserFiltersWithMeasurementData(u"Alle (*.*)|*.*").back();
  GtkFileFilter* filter = gtk_file_filter_new();
  g_object_ref_sink(filter);
  for (const std::u16string& pattern : data.patterns) {
    gtk_file_filter_add_pattern(filter, Narrow(CaseInsensitivePattern(pattern)).c_str());
  }
  const std::pair<const char*, bool> rows[] = {
      {"messung.csv", true}, {"MESSUNG.CSV", true}, {"Bk7.Txt", true}, {"n.dat", true},
      {"n.DaT", true},       {"n.csv~", false},     {"n.xlsx", false}, {"csv", false},
      {"n.csv.bak", false},  {".csv", true},
  };
  for (const auto& [name, passes] : rows) {
    SCOPED_TRACE(name);
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info) == TRUE, passes);
  }
  g_object_unref(filter);
}

}  // namespace
}  // namespace hartmann::platform
