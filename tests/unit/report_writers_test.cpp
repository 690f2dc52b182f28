#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit/file_report.h"
#include "formats/csv_report.h"
#include "formats/json_report.h"
#include "formats/report_warnings.h"
#include "formats/text_report.h"
#include "picture/plot_files.h"
#include "table_fixtures.h"

namespace hartmann {
namespace {

using testing::MakeTable;

// examples/n-bk7.csv behind a heading line and with an empty line at the end, as the loader
// reads them: (0, 0) for the heading, the pair before for the empty line.
MeasurementTable HeadedTable() {
  return MakeTable({{0, 0},
                    {400, 1.53085f},
                    {450, 1.52531f},
                    {500, 1.52141f},
                    {550, 1.51852f},
                    {600, 1.51629f},
                    {650, 1.51452f},
                    {700, 1.51306f},
                    {700, 1.51306f}});
}

LoadNotes HeadedNotes() {
  LoadNotes notes;
  notes.counts[static_cast<std::size_t>(NoteKind::kNoNumber)] = 1;
  notes.counts[static_cast<std::size_t>(NoteKind::kNoComma)] = 1;
  notes.lines = {{1, NoteKind::kNoNumber, "lambda,\"n\""}, {9, NoteKind::kNoComma, ""}};
  return notes;
}

template <typename Write>
std::string Captured(Write write) {
  std::string text;
  ReportOutput out;
  out.capture = &text;
  write(out);
  FlushOutput(out);
  return text;
}

TEST(ReportWriters, TheLoadNotesAppearInTextAndJson) {
  const MeasurementTable table = HeadedTable();
  ReportOptions options;
  const FileReport report = ComputeFileReport(u"headed.csv", table, HeadedNotes(), options);
  ASSERT_TRUE(report.has_fit);
  const std::string text =
      Captured([&](ReportOutput& out) { WriteTextReport(report, options, out); });
  EXPECT_NE(text.find("Hinweise zum Lesen:\n"
                      "  1 Zeile ohne Komma\n"
                      "  1 Zeile mit einem Feld ohne Zahl\n"
                      "  Zeile 1 („lambda,\"n\"“): keine Zahl, zählt als 0\n"
                      "  Zeile 9 (leer): kein Komma, wiederholt das Paar davor\n"
                      "  Tipp: Zahlen ohne Anführungszeichen schreiben, leere Zeilen weglassen.\n"),
            std::string::npos)
      << text;
  const std::string json =
      Captured([&](ReportOutput& out) { WriteJsonReport(report, options, out); });
  EXPECT_NE(
      json.find("\"notes\":[{\"line\":1,\"kind\":\"no_number\",\"text\":\"lambda,\\\"n\\\"\"},"
                "{\"line\":9,\"kind\":\"no_comma\",\"text\":\"\"}]"),
      std::string::npos)
      << json;
  EXPECT_EQ(json.back(), '\n');
  EXPECT_EQ(json.find('\n'), json.size() - 1);  // one line per file
}

TEST(ReportWriters, AFileThatCannotBeReadStillHasItsObjectAndRow) {
  ReportOptions options;
  options.at = {AtPosition{0.0, "d", "d"}, AtPosition{632.8, "", "632.8"}};
  const MeasurementTable empty;
  FileReport report = UnreadableFileReport(u"weg, \"alt\".csv", u"No such file or directory");
  report.warnings = ListWarnings(report);
  EXPECT_EQ(Captured([&](ReportOutput& out) { WriteTextReport(report, options, out); }),
            "Datei: weg, \"alt\".csv\n"
            "Die Datei kann nicht geladen werden: No such file or directory\n\n");
  EXPECT_EQ(Captured([&](ReportOutput& out) { WriteJsonReport(report, options, out); }),
            "{\"schema\":2,\"precision\":\"double\",\"file\":\"weg, \\\"alt\\\".csv\","
            "\"pairs\":null,\"notes\":null,\"read\":null,"
            "\"iterations\":null,\"profile_evaluations\":null,\"converged\":false,"
            "\"n0\":null,\"c\":null,\"x0\":null,"
            "\"n0_error\":null,\"c_error\":null,\"x0_error\":null,\"m0\":null,\"dof\":null,"
            "\"weighted\":false,\"errors_scaled\":false,\"chi2\":null,\"chi2_dof\":null,"
            "\"chi2_p\":null,\"correlation\":null,\"residual_rms\":null,\"residual_max\":null,"
            "\"residual_max_line\":null,\"unit\":null,\"at\":[],\"abbe\":null,"
            "\"problem\":\"cannot read the file: No such file or directory\",\"excluded\":[],"
            "\"warnings\":[{\"code\":\"file_unreadable\",\"text\":\"Die Datei kann nicht geladen "
            "werden: No such file or directory\",\"lines\":[]}]}\n");
  EXPECT_EQ(Captured([&](ReportOutput& out) {
              WriteCsvHeader(options, out);
              WriteCsvRow(report, options, out);
            }),
            "file,precision,pairs,iterations,converged,n0,n0_error,c,c_error,x0,x0_error,m0,"
            "dof,corr_n0_c,corr_n0_x0,corr_c_x0,residual_rms,chi2,chi2_dof,chi2_p,nd,vd,"
            "vd_error,ne,ve,ve_error,n(d),n(d)_error,n(632.8),n(632.8)_error,excluded,problem,"
            "problem_de,warnings\r\n"
            "\"weg, \"\"alt\"\".csv\",double,,,false,,,,,,,,,,,,,,,,,,,,,,,,,,,"
            "cannot read the file: No such file or directory,"
            "Die Datei kann nicht geladen werden: No such file or directory,file_unreadable\r\n");
}

TEST(PlotFiles, PicturesAreNamedAfterTheirDataFiles) {
  const std::vector<std::u16string> files = {u"data/n-bk7.csv", u"other/n-bk7.csv",   u"N-BK7.txt",
                                             u"n-bk7-2",        u"C:\\lab\\sf11.dat", u".hidden",
                                             u"archive.tar.gz"};
  const std::vector<std::u16string> expected = {
      u"pics/n-bk7.svg", u"pics/n-bk7-2.svg", u"pics/N-BK7-3.svg",    u"pics/n-bk7-2-2.svg",
      u"pics/sf11.svg",  u"pics/.hidden.svg", u"pics/archive.tar.svg"};
  EXPECT_EQ(PlotPathsInFolder(u"pics", files), expected);
  EXPECT_EQ(PlotPathsInFolder(u"pics/", {u"a.csv"}), std::vector<std::u16string>{u"pics/a.svg"});
}

}  // namespace
}  // namespace hartmann
