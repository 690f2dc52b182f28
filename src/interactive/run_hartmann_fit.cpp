#include "interactive/run_hartmann_fit.h"

#include "adjustment/compute_start_values.h"
#include "adjustment/estimate_mean_errors.h"
#include "adjustment/run_adjustment_iteration.h"
#include "interactive/fit_state.h"
#include "interactive/iteration_report.h"
#include "interactive/load_note_text.h"
#include "measurements/read_measurement_file.h"
#include "platform/console.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/startup.h"

namespace hartmann {
namespace {

constexpr char16_t kChooserTitle[] = u"Bitte Datei zum Laden auswählen";
constexpr char16_t kChooserFilter[] = u"Alle (*.*)|*.*";
constexpr char16_t kLoadErrorTitle[] = u"Datei kann nicht geladen werden";

// Exit statuses: a closed console is the ordinary end; a cancelled choice and output that no
// longer reaches the console are told apart, so that a script sees its results were lost.
constexpr int kExitConsoleClosed = 0;
constexpr int kExitCancelled = 1;
constexpr int kExitOutputLost = 3;

// Loads the file named on the command line, or asks for one, until a file loads with at least
// one pair; false when the user cancels. A given file that cannot be loaded is named in the
// error box, and the chooser follows, as for a chosen one.
bool ChooseAndLoadDataFile(FitState& state, const std::u16string& given_path) {
  for (bool given = !given_path.empty();; given = false) {
    state.data_path =
        given ? given_path
              : platform::ChooseDataFile(kChooserTitle, state.default_file, kChooserFilter);
    if (state.data_path.empty()) return false;
    state.load_notes = LoadNotes{};
    LoadStatus status = ReadMeasurementFile(state.data_path, state.table, &state.load_notes);
    if (status.ok && state.table.count == 0) {
      status = LoadStatus{false, u"Die Datei enthält keine Zeilen."};
    }
    if (status.ok) return true;
    platform::ShowErrorBox(kLoadErrorTitle, u"Die Datei „" + state.data_path +
                                                u"“ kann nicht geladen werden:\n" + status.reason);
  }
}

}  // namespace

int RunHartmannFit(const std::u16string& data_path) {
  FitState state;
  platform::StartPlatform();
  if (!ChooseAndLoadDataFile(state, data_path)) return kExitCancelled;
  state.parameters = ComputeStartValues(state.table);
  ShowLoadNoteBox(state.load_notes, state.table.count, state.parameters);
  // The loop ends only when the console goes away.
  for (;;) {
    state.last_iteration = RunAdjustmentIteration(state.table, state.parameters);
    ShowIterationResultBox(state.parameters);
    state.mean_errors = EstimateMeanErrors(state.last_iteration, state.table.count);
    if (!PrintIterationReportLines(state.parameters, state.mean_errors)) return kExitOutputLost;
    if (!platform::WaitForEnter()) return kExitConsoleClosed;
  }
}

}  // namespace hartmann
