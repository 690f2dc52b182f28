#include "driver/run_program.h"

#include "driver/command_line.h"
#include "driver/help_text.h"
#include "driver/run_desktop_report.h"
#include "driver/run_lab_report.h"
#include "interactive/run_hartmann_fit.h"
#include "platform/standard_streams.h"

namespace hartmann {

int RunProgram(const std::vector<std::u16string>& arguments) {
  // Without arguments nothing here is touched: the program starts as it always has.
  if (arguments.empty()) return RunHartmannFit();
  const CommandLine line = ParseCommandLine(arguments);
  std::u16string reason;
  switch (line.mode) {
    case ProgramMode::kInteractive:
      return RunHartmannFit(line.files.empty() ? std::u16string() : line.files.front());
    case ProgramMode::kReport:
      return RunLabReport(line.files, line.options);
    case ProgramMode::kDesktopReport:
      return RunDesktopReport(line.files);
    case ProgramMode::kHelp:
      platform::PrepareStandardStreams();
      platform::WriteStandardOutput(HelpText(), reason);
      return 0;
    case ProgramMode::kVersion:
      platform::PrepareStandardStreams();
      platform::WriteStandardOutput(VersionText(), reason);
      return 0;
    case ProgramMode::kUsageError:
      break;
  }
  platform::PrepareStandardStreams();
  platform::WriteStandardError("hartmann-fit: " + line.error + "\n" + kUsageHint + "\n");
  return kExitUsageError;
}

}  // namespace hartmann
