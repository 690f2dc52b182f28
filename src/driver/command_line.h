#pragma once

#include <string>
#include <vector>

#include "fit/report_options.h"

namespace hartmann {

enum class ProgramMode {
  kInteractive,    // the program with its dialogs, on the file when one is given
  kReport,         // --report
  kDesktopReport,  // --desktop-report: the report as a page in the viewer, files or a dialog
  kHelp,
  kVersion,
  kUsageError,
};

struct CommandLine {
  ProgramMode mode = ProgramMode::kInteractive;
  std::vector<std::u16string> files;
  ReportOptions options;
  std::string error;  // a usage error: one German line naming the problem (UTF-8)
};

// The arguments after the program's name. Options are exactly those of --help; --name=value
// works as well as --name value, and -- ends the options.
CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments);

}  // namespace hartmann
