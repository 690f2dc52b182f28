#include "driver/run_lab_report.h"

#include <cstddef>

#include "fit/file_report.h"
#include "formats/comparison_csv.h"
#include "formats/csv_report.h"
#include "formats/json_report.h"
#include "formats/reason_texts.h"
#include "formats/report_output.h"
#include "formats/text_report.h"
#include "measurements/load_notes.h"
#include "measurements/measurement_table.h"
#include "measurements/read_measurement_file.h"
#include "picture/fit_plot.h"
#include "picture/plot_files.h"
#include "platform/file_output.h"
#include "platform/standard_streams.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// The picture of a report: the points, the curve and the parameters as the text writes them.
bool WriteFitPlot(const FileReport& report, const MeasurementTable& table,
                  const std::u16string& path, std::u16string& reason) {
  const ModelParameters& p = report.run.parameters;
  const MeanErrors& m = report.run.mean_errors;
  FitPlotInput input;
  input.title = ToUtf8(report.path);
  input.x_label =
      report.unit.unit == XUnit::kUnknown ? "x" : "x / " + std::string(UnitText(report.unit.unit));
  input.pairs = &table;
  input.parameters = p;
  input.parameter_lines = {"n0 = " + ValueWithError(p.n0, m.m_n0, true),
                           "c = " + ValueWithError(p.c, m.m_c, true),
                           "x0 = " + ValueWithError(p.x0, m.m_x0, true)};
  return platform::WriteWholeFile(path, BuildFitPlotSvg(input), reason);
}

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
      if (!options.compare) {
        WriteCsvRow(report, options, out);
      } else if (report.has_comparison) {
        Emit(out, ComparisonCsvRows(ToUtf8(report.path), report.comparison));
      } else {
        Emit(out, ComparisonCsvRowsWithout(ToUtf8(report.path), ProblemText(report)));
      }
      break;
  }
}

}  // namespace

int RunLabReport(const std::vector<std::u16string>& files, const ReportOptions& options) {
  platform::PrepareStandardStreams();
  ReportOutput out;
  if (options.format == ReportFormat::kCsv) {
    if (options.compare) {
      Emit(out, ComparisonCsvHeader());
    } else {
      WriteCsvHeader(options, out);
    }
  }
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
