#include "report/run_lab_report.h"

#include <cstddef>

#include "measurements/load_notes.h"
#include "measurements/measurement_table.h"
#include "measurements/read_measurement_file.h"
#include "platform/standard_streams.h"
#include "report/csv_report.h"
#include "report/file_report.h"
#include "report/json_report.h"
#include "report/plot_files.h"
#include "report/reason_texts.h"
#include "report/report_output.h"
#include "report/text_report.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// Standard output goes first, so that a terminal shows the two streams in order.
void Complain(ReportOutput& out, const std::string& text) {
  FlushOutput(out);
  platform::WriteStandardError("hartmann-fit: " + text + "\n");
}

std::string Quoted(const std::u16string& path) {
  return "„" + ToUtf8(path) + "“";
}

FileReport LoadAndFit(const std::u16string& path, MeasurementTable& table,
                      const ReportOptions& options) {
  LoadNotes notes;
  LoadStatus status = ReadMeasurementFile(path, table, &notes);
  if (status.ok && table.count == 0) status = LoadStatus{false, u"Die Datei enthält keine Zeilen."};
  if (!status.ok) return UnreadableFileReport(path, status.reason);
  return ComputeFileReport(path, table, notes, options);
}

void WriteReport(const FileReport& report, const MeasurementTable& table,
                 const ReportOptions& options, ReportOutput& out) {
  switch (options.format) {
    case ReportFormat::kText:
      WriteTextReport(report, table, options, out);
      break;
    case ReportFormat::kJson:
      WriteJsonReport(report, table, options, out);
      break;
    case ReportFormat::kCsv:
      WriteCsvRow(report, options, out);
      break;
  }
}

}  // namespace

int RunLabReport(const std::vector<std::u16string>& files, const ReportOptions& options) {
  platform::PrepareStandardStreams();
  ReportOutput out;
  if (options.format == ReportFormat::kCsv) WriteCsvHeader(options, out);
  std::vector<std::u16string> plots;
  if (!options.plot_file.empty()) plots.assign(1, options.plot_file);
  if (!options.plot_dir.empty()) plots = PlotPathsInFolder(options.plot_dir, files);

  bool failed = false;
  MeasurementTable table;
  for (std::size_t k = 0; k < files.size() && !out.lost; ++k) {
    FileReport report = LoadAndFit(files[k], table, options);
    if (!report.loaded) {
      Complain(out, "Die Datei " + Quoted(files[k]) +
                        " kann nicht geladen werden: " + ToUtf8(report.load_reason));
      failed = true;
    } else if (!report.has_fit) {
      Complain(out, Quoted(files[k]) + ": keine Anpassung möglich: " + NoFitText(report));
      failed = true;
    } else if (report.run.end == FitEnd::kNotConverged) {
      Complain(out, Quoted(files[k]) + ": " + FitEndText(report));
      failed = true;
    }
    if (k < plots.size() && report.has_fit) {
      report.plot_path = plots[k];
      report.plot_written = WriteFitPlot(report, table, plots[k], report.plot_reason);
      if (!report.plot_written) {
        Complain(out, "Das Bild " + Quoted(plots[k]) +
                          " kann nicht geschrieben werden: " + ToUtf8(report.plot_reason));
        failed = true;
      }
    }
    WriteReport(report, table, options, out);
  }
  FlushOutput(out);
  if (out.lost) {
    if (!out.reason.empty()) {
      platform::WriteStandardError(
          "hartmann-fit: Die Ausgabe kann nicht geschrieben werden: " + ToUtf8(out.reason) + "\n");
    }
    return kReportExitFailed;
  }
  return failed ? kReportExitFailed : kReportExitOk;
}

}  // namespace hartmann
