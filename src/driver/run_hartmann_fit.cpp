#include "driver/run_hartmann_fit.h"

#include "adjustment/compute_start_values.h"
#include "adjustment/estimate_mean_errors.h"
#include "adjustment/run_adjustment_iteration.h"
#include "driver/fit_state.h"
#include "driver/iteration_report.h"
#include "driver/load_note_text.h"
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

// Asks for a file until one loads with at least one pair; false when the user cancels.
bool ChooseAndLoadDataFile(FitState& state) {
  for (;;) {
    state.data_path = platform::ChooseDataFile(kChooserTitle, state.default_file, kChooserFilter);
    if (state.data_path.empty()) return false;
    state.load_notes = LoadNotes{};
    LoadStatus status = ReadMeasurementFile(state.data_path, state.table);
    if (status.ok && state.table.count == 0) {
      status = LoadStatus{false, u"Die Datei enthält keine Zeilen."};
    }
    if (status.ok) return true;
    platform::ShowErrorBox(kLoadErrorTitle, u"Die Datei „" + state.data_path +
                                                u"“ kann nicht geladen werden:\n" + status.reason);
  }
}

}  // namespace

int RunHartmannFit() {
  FitState state;
  platform::StartPlatform();
  if (!ChooseAndLoadDataFile(state)) return kExitCancelled;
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
