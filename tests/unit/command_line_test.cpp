#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hartmann {
namespace {

std::vector<std::u16string> Words(std::initializer_list<const char16_t*> words) {
  return {words.begin(), words.end()};
}

TEST(CommandLine, ModesAndFiles) {
  EXPECT_EQ(ParseCommandLine({}).mode, ProgramMode::kInteractive);
  const CommandLine one = ParseCommandLine(Words({u"data.csv"}));
  EXPECT_EQ(one.mode, ProgramMode::kInteractive);
  EXPECT_EQ(one.files, Words({u"data.csv"}));
  const CommandLine dash = ParseCommandLine(Words({u"--", u"--report"}));
  EXPECT_EQ(dash.mode, ProgramMode::kInteractive);
  EXPECT_EQ(dash.files, Words({u"--report"}));
  EXPECT_EQ(ParseCommandLine(Words({u"-"})).files, Words({u"-"}));
  EXPECT_EQ(ParseCommandLine(Words({u"--help", u"--report"})).mode, ProgramMode::kHelp);
  EXPECT_EQ(ParseCommandLine(Words({u"--version"})).mode, ProgramMode::kVersion);
  const CommandLine report = ParseCommandLine(Words({u"a.csv", u"--report", u"b.csv"}));
  EXPECT_EQ(report.mode, ProgramMode::kReport);
  EXPECT_EQ(report.files, Words({u"a.csv", u"b.csv"}));
  // The desktop entry's call, with files or without (then the dialog asks).
  const CommandLine page = ParseCommandLine(Words({u"--desktop-report", u"a.csv", u"b c.txt"}));
  EXPECT_EQ(page.mode, ProgramMode::kDesktopReport);
  EXPECT_EQ(page.files, Words({u"a.csv", u"b c.txt"}));
  EXPECT_EQ(ParseCommandLine(Words({u"--desktop-report"})).mode, ProgramMode::kDesktopReport);
  EXPECT_TRUE(ParseCommandLine(Words({u"--desktop-report"})).files.empty());
}

TEST(CommandLine, OptionValuesInBothForms) {
  const CommandLine line = ParseCommandLine(Words(
      {u"--report", u"--format=json", u"--at", u"d, F',632.8", u"--at=C\u2019,+1e3", u"--unit",
       u"um", u"--residuals", u"--max-iterations=7", u"--plot-dir", u"pics", u"x.csv"}));
  ASSERT_EQ(line.mode, ProgramMode::kReport) << line.error;
  const ReportOptions& o = line.options;
  EXPECT_EQ(o.format, ReportFormat::kJson);
  EXPECT_EQ(o.unit, UnitChoice::kMicrometre);
  EXPECT_TRUE(o.residuals);
  EXPECT_EQ(o.max_iterations, 7);
  EXPECT_TRUE(o.max_iterations_given);
  EXPECT_EQ(o.iterations, 0);
  EXPECT_EQ(o.plot_dir, u"pics");
  ASSERT_EQ(o.at.size(), 5u);
  EXPECT_EQ(o.at[0].line, "d");
  EXPECT_EQ(o.at[1].line, "F'");
  EXPECT_EQ(o.at[2].line, "");
  EXPECT_EQ(o.at[2].x, 632.8);
  EXPECT_EQ(o.at[2].written, "632.8");
  EXPECT_EQ(o.at[3].line, "C'");  // a typographic apostrophe reads as '
  EXPECT_EQ(o.at[4].x, 1000.0);
  const ReportOptions defaults = ParseCommandLine(Words({u"--report", u"x"})).options;
  EXPECT_EQ(defaults.max_iterations, 100);
  EXPECT_FALSE(defaults.max_iterations_given);
}

TEST(CommandLine, UsageErrorsNameTheProblem) {
  struct Row {
    std::vector<std::u16string> arguments;
    std::string error;
  };
  const Row rows[] = {
      {Words({u"--frobnicate"}), "unbekannte Option „--frobnicate“"},
      {Words({u"--frobnicate=1", u"x"}), "unbekannte Option „--frobnicate“"},
      {Words({u"-h"}), "unbekannte Option „-h“"},
      {Words({u"--rep", u"x"}), "unbekannte Option „--rep“"},
      {Words({u"--report"}), "--report braucht mindestens eine Datei"},
      {Words({u"--report", u"--format"}), "--format braucht einen Wert"},
      {Words({u"--report", u"--format", u"xml", u"x"}),
       "unbekanntes Format „xml“ (text, json, csv oder html)"},
      {Words({u"--report", u"--unit=mm", u"x"}), "unbekannte Einheit „mm“ (nm, um oder A)"},
      {Words({u"--report", u"--iterations", u"0", u"x"}),
       "--iterations braucht eine ganze Zahl ab 1, nicht „0“"},
      {Words({u"--report", u"--max-iterations=-3", u"x"}),
       "--max-iterations braucht eine ganze Zahl ab 1, nicht „-3“"},
      {Words({u"--report", u"--iterations=99999999999999999999", u"x"}),
       "--iterations braucht eine ganze Zahl ab 1, nicht „99999999999999999999“"},
      {Words({u"--report", u"--at", u"d,,F", u"x"}), "--at: leerer Eintrag in „d,,F“"},
      {Words({u"--report", u"--at", u"z", u"x"}),
       "--at: „z“ ist weder eine Zahl noch eine Fraunhofer-Linie (i h g F' F e d D C' C r s t)"},
      {Words({u"--report", u"--at", u"inf", u"x"}),
       "--at: „inf“ ist weder eine Zahl noch eine Fraunhofer-Linie (i h g F' F e d D C' C r s t)"},
      {Words({u"--report", u"--at", u"5nm", u"x"}),
       "--at: „5nm“ ist weder eine Zahl noch eine Fraunhofer-Linie (i h g F' F e d D C' C r s t)"},
      {Words({u"--report", u"--residuals=yes", u"x"}), "--residuals nimmt keinen Wert"},
      {Words({u"--desktop-report", u"--report", u"x"}),
       "--desktop-report nimmt nur Dateien, keine weiteren Optionen"},
      {Words({u"--desktop-report", u"--plot-dir=d", u"x"}),
       "--desktop-report nimmt nur Dateien, keine weiteren Optionen"},
      {Words({u"--report", u"--format", u"json", u"--format", u"csv", u"x"}),
       "--format ist mehrfach angegeben"},
      {Words({u"--report", u"--plot", u"a.svg", u"x", u"y"}),
       "--plot geht nur mit einer Datei (für mehrere: --plot-dir)"},
      {Words({u"--report", u"--plot=", u"x"}), "--plot braucht einen Namen"},
      {Words({u"--report", u"--plot", u"a.svg", u"--plot-dir", u"d", u"x"}),
       "--plot und --plot-dir schließen einander aus"},
      {Words({u"--report", u"--iterations", u"3", u"--max-iterations", u"5", u"x"}),
       "--iterations und --max-iterations schließen einander aus"},
      {Words({u"--residuals", u"x"}), "--residuals geht nur mit --report"},
      {Words({u"x", u"--at", u"d"}), "--at geht nur mit --report"},
      {Words({u"x", u"y"}), "ohne --report nur eine Datei (mehrere: --report)"},
      {Words({u"--help", u"--bogus"}), "unbekannte Option „--bogus“"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    const CommandLine line = ParseCommandLine(row.arguments);
    EXPECT_EQ(line.mode, ProgramMode::kUsageError);
    EXPECT_EQ(line.error, row.error);
  }
}

}  // namespace
}  // namespace hartmann
