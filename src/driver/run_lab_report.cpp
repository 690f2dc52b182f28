#include "driver/run_lab_report.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "accelerated/parallel_chunks.h"

#include "driver/help_text.h"
#include "driver/run_program.h"
#include "fit/file_report.h"
#include "formats/csv_report.h"
#include "formats/html_report.h"
#include "formats/json_report.h"
#include "formats/number_text.h"
#include "formats/reason_texts.h"
#include "formats/report_output.h"
#include "formats/report_warnings.h"
#include "formats/text_report.h"
#include "lab_files/read_lab_pairs.h"
#include "lab_files/read_strict_pairs.h"
#include "measurements/load_notes.h"
#include "measurements/measurement_table.h"
#include "measurements/read_measurement_file.h"
#include "picture/fit_plot.h"
#include "picture/plot_files.h"
#include "platform/file_access.h"
#include "platform/file_output.h"
#include "platform/picture_render.h"
#include "platform/standard_streams.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// The picture of a report: the points, the curve and the parameters as the text writes them.
FitPlotInput FitPlotOfReport(const FileReport& report) {
  const HartmannValues& p = report.parameters;
  const HartmannValues& m = report.errors;
  const bool floats = report.precision == Precision::kFloat;
  FitPlotInput input;
  input.title = ToUtf8(report.path);
  const bool known = report.unit.unit != XUnit::kUnknown;
  const std::string unit = known ? " " + std::string(UnitText(report.unit.unit)) : "";
  input.x_label = known ? "Wellenlänge λ /" + unit : "x";
  if (report.source.doubles != nullptr) {
    input.pairs.x_double = report.source.doubles->x;
    input.pairs.n_double = report.source.doubles->n;
    input.pairs.count = report.pairs;
  } else {
    input.pairs = report.source.floats;
  }
  input.parameters = plot::HartmannCurve{p.n0, p.c, p.x0};
  // c / (x - x0) is a number: c has the unit of x, as x0 has.
  input.parameter_lines = {"n0 = " + ValueWithError(p.n0, m.n0, floats),
                           "c = " + ValueWithError(p.c, m.c, floats) + unit,
                           "x0 = " + ValueWithError(p.x0, m.x0, floats) + unit,
                           "m0 = " + SignificantDigits(report.covariance.m0, 3) +
                               ", N − 3 = " + std::to_string(report.pairs - 3)};
  for (const AtResult& at : report.at) {
    if (!at.has_value) continue;
    input.marks.push_back(
        {at.x, (at.position.line.empty() ? at.position.written : at.position.line) + ": " +
                   SignificantDigits(at.n.value, 7)});
  }
  for (const OutlierPair& outlier : report.checks.outliers) {
    // The pair of that line, from the table the fit saw.
    for (std::int64_t i = 0; i < report.source.Count(); ++i) {
      if (report.source.Line(i) != outlier.line) continue;
      input.outliers.push_back(
          {report.source.X(i), report.source.N(i), "Zeile " + std::to_string(outlier.line)});
      break;
    }
  }
  if (report.run.end == FitEnd::kNotConverged) input.warning = "nicht konvergiert";
  if (report.has_comparison) input.comparison = &report.comparison;
  return input;
}

// The picture file: the SVG document, or, as the name's extension asks, it rendered to PNG or
// PDF.
bool WriteFitPlot(const FileReport& report, const std::u16string& path, std::u16string& reason) {
  const std::string svg = BuildFitPlotSvg(FitPlotOfReport(report));
  const PlotFileKind kind = PlotKindOf(path);
  if (kind != PlotFileKind::kPng && kind != PlotFileKind::kPdf) {
    return platform::WriteWholeFile(path, svg, reason);
  }
  std::string bytes;
  const auto format =
      kind == PlotFileKind::kPng ? platform::PictureFormat::kPng : platform::PictureFormat::kPdf;
  return platform::RenderSvg(svg, format, bytes, reason) &&
         platform::WriteWholeFile(path, bytes, reason);
}

// The picture inside the HTML page: an SVG element without the XML declaration, with ids of
// its own among the pictures of the page.
std::string HtmlPicture(const FileReport& report, std::size_t number) {
  if (!report.has_fit) return "";
  FitPlotInput input = FitPlotOfReport(report);
  input.id_prefix = "hf" + std::to_string(number);
  input.standalone = false;
  return BuildFitPlotSvg(input);
}

// Standard output goes first, so that a terminal shows the two streams in order.
void Complain(ReportOutput& out, const std::string& text) {
  FlushOutput(out);
  platform::WriteStandardError("hartmann-fit: " + text + "\n");
}

std::string Quoted(const std::u16string& path) {
  return "„" + ToUtf8(path) + "“";
}

FileReport Unreadable(const std::u16string& path, const std::u16string& reason,
                      const ReportOptions& options) {
  FileReport report = UnreadableFileReport(path, reason);
  report.precision = options.precision;
  return report;
}

// A PNG or PDF picture needs the renderer; without it the command line asks for what this
// system cannot do (exit status 2, before any file is read). Empty when the pictures can be
// written.
std::string RefusedPicture(const ReportOptions& options) {
  const PlotFileKind kind = PlotKindOf(options.plot_file);
  if (options.plot_file.empty() || kind == PlotFileKind::kSvg) return "";
  std::u16string reason;
  if (platform::CanRenderPictures(reason)) return "";
  return "--plot " + Quoted(options.plot_file) + ": PNG und PDF kann hartmann-fit hier nicht " +
         "schreiben (" + ToUtf8(reason) + "); das Bild als .svg, oder eine Seite mit Bericht " +
         "und Bild zum Drucken: --format html";
}

// The pairs of all whose lines --exclude does not name, into kept; the lines left out, and
// the ranges that named no pair.
void ExcludeLines(const PairTable& all, const std::vector<LineRange>& exclude, PairTable& kept,
                  std::vector<std::int64_t>& excluded, std::vector<LineRange>& unmatched) {
  kept = PairTable{};
  std::vector<bool> used(exclude.size(), false);
  const bool weighted = !all.s.empty();
  for (std::size_t i = 0; i < all.x.size(); ++i) {
    const std::int64_t line = LineOfPair(all, static_cast<std::int64_t>(i));
    bool out = false;
    for (std::size_t k = 0; k < exclude.size(); ++k) {
      if (line >= exclude[k].first && line <= exclude[k].last) used[k] = out = true;
    }
    if (out) {
      excluded.push_back(line);
      continue;
    }
    NoteLineOfNextPair(kept, line);
    kept.x.push_back(all.x[i]);
    kept.n.push_back(all.n[i]);
    if (weighted) kept.s.push_back(all.s[i]);
  }
  for (std::size_t k = 0; k < exclude.size(); ++k) {
    if (!used[k]) unmatched.push_back(exclude[k]);
  }
}

// The double fit of the pairs read, without those --exclude names.
FileReport ComputeKept(const std::u16string& path, LoadedTables& tables, const LoadNotes& notes,
                       const ReadDescription* read, const ReportOptions& options) {
  if (options.exclude.empty()) {
    return ComputeDoubleFileReport(path, tables.doubles, notes, read, options);
  }
  std::vector<std::int64_t> excluded;
  std::vector<LineRange> unmatched;
  ExcludeLines(tables.doubles, options.exclude, tables.kept, excluded, unmatched);
  FileReport report = ComputeDoubleFileReport(path, tables.kept, notes, read, options);
  report.excluded = std::move(excluded);
  report.exclude_unmatched = std::move(unmatched);
  return report;
}

// --precision float reads by the interactive program's rules into its float table; the double
// report reads by those rules into doubles with --strict, and leniently otherwise.
FileReport LoadAndCompute(const std::u16string& path, LoadedTables& tables,
                          const ReportOptions& options) {
  LoadNotes notes;
  const std::u16string empty = u"Die Datei enthält keine Zeilen.";
  if (options.precision == Precision::kFloat) {
    LoadStatus status = ReadMeasurementFile(path, tables.floats, &notes);
    if (status.ok && tables.floats.count == 0) status = LoadStatus{false, empty};
    if (!status.ok) return Unreadable(path, status.reason, options);
    return ComputeFileReport(path, tables.floats, notes, options);
  }
  tables.doubles = PairTable{};
  if (options.strict) {
    LoadStatus status = ReadStrictPairs(path, tables.doubles, notes);
    if (status.ok && tables.doubles.x.empty()) status = LoadStatus{false, empty};
    if (!status.ok) return Unreadable(path, status.reason, options);
    return ComputeKept(path, tables, notes, nullptr, options);
  }
  ReadDescription read;
  const LoadStatus status = ReadLabPairs(path, options.columns, tables.doubles, read);
  if (!status.ok) return Unreadable(path, status.reason, options);
  return ComputeKept(path, tables, notes, &read, options);
}

}  // namespace

// The report with its warnings listed for every format.
FileReport LoadAndFit(const std::u16string& path, LoadedTables& tables,
                      const ReportOptions& options) {
  FileReport report = LoadAndCompute(path, tables, options);
  report.warnings = ListWarnings(report);
  return report;
}

void WriteReport(const FileReport& report, const ReportOptions& options, ReportOutput& out) {
  switch (options.format) {
    case ReportFormat::kText:
      WriteTextReport(report, options, out);
      break;
    case ReportFormat::kJson:
      WriteJsonReport(report, options, out);
      break;
    case ReportFormat::kCsv:
      WriteCsvRow(report, options, out);
      break;
    case ReportFormat::kHtml:
      // The page's sections are numbered by RunLabReport; a lone report is the first.
      WriteHtmlFile(report, 1, HtmlPicture(report, 1), options, out);
      break;
  }
}

namespace {

// What one file gives the run besides its report: the complaints for standard error, which
// come before the report, in the order the run writes them.
struct FileOutcome {
  std::vector<std::string> complaints;
  bool failed = false;
};

// Loads, fits and pictures file k, with the complaints into outcome; the report points into
// tables.
FileReport ReportFile(const std::vector<std::u16string>& files, std::size_t k,
                      const std::vector<std::u16string>& plots, const ReportOptions& options,
                      LoadedTables& tables, FileOutcome& outcome) {
  const auto complain = [&outcome](std::string text) {
    outcome.complaints.push_back(std::move(text));
    outcome.failed = true;
  };
  FileReport report = LoadAndFit(files[k], tables, options);
  if (!report.loaded) {
    complain("Die Datei " + Quoted(files[k]) +
             " kann nicht geladen werden: " + ToUtf8(report.load_reason));
  } else if (!report.has_fit) {
    complain(Quoted(files[k]) + ": keine Anpassung möglich: " + NoFitText(report));
  } else if (report.run.end == FitEnd::kNotConverged) {
    complain(Quoted(files[k]) + ": " + FitEndText(report));
  }
  if (report.loaded && TooManyLinesLeftOut(report)) {
    complain(Quoted(files[k]) + ": " + LeftOutText(report));
  }
  if (k < plots.size() && report.has_fit) {
    report.plot_path = plots[k];
    report.plot_written = WriteFitPlot(report, plots[k], report.plot_reason);
    if (!report.plot_written) {
      complain("Das Bild " + Quoted(plots[k]) +
               " kann nicht geschrieben werden: " + ToUtf8(report.plot_reason));
      report.warnings = ListWarnings(report);
    }
  }
  return report;
}

// The report of file k (from 0) in the run's format.
void WriteFileReport(const FileReport& report, std::size_t k, const ReportOptions& options,
                     ReportOutput& out) {
  if (options.format == ReportFormat::kHtml) {
    WriteHtmlFile(report, k + 1, HtmlPicture(report, k + 1), options, out);
  } else {
    WriteReport(report, options, out);
  }
}

// Files up to this size are fitted side by side, one core each, and their reports kept until
// they are written in file order; a larger file is fitted alone, with all cores in its sums,
// and its report written as it goes. The files of one run side by side hold at most
// kMostSideBySideBytes together (the reports kept, with --residuals, are a few times their
// files), and at most kMostSideBySide of them.
constexpr std::int64_t kSideBySideBytes = std::int64_t{1} << 20;
constexpr std::int64_t kMostSideBySideBytes = std::int64_t{1} << 24;
constexpr std::size_t kMostSideBySide = 1024;

// The size of a file that may be fitted side by side (0 for one that cannot be opened: its
// report is only the reason), or -1.
std::int64_t SideBySideSize(const std::u16string& path) {
  std::u16string reason;
  const platform::FileHandle file = platform::OpenDataFile(path, reason);
  if (file == platform::kNoFile) return 0;
  const std::int64_t size = platform::DataFileSize(file);
  platform::CloseDataFile(file);
  return size >= 0 && size <= kSideBySideBytes ? size : -1;
}

}  // namespace

int RunLabReport(const std::vector<std::u16string>& files, const ReportOptions& options) {
  platform::PrepareStandardStreams();
  if (const std::string refused = RefusedPicture(options); !refused.empty()) {
    platform::WriteStandardError("hartmann-fit: " + refused + "\n" + kUsageHint + "\n");
    return kExitUsageError;
  }
  ReportOutput out;
  // --output: the report goes to a new file beside the one named, which takes its place only
  // once the report is whole.
  platform::FileReplacement output_file;
  if (!options.output.empty()) {
    std::u16string reason;
    if (!platform::BeginFileReplacement(options.output, output_file, reason)) {
      platform::WriteStandardError("hartmann-fit: Der Bericht kann nicht nach " +
                                   Quoted(options.output) +
                                   " geschrieben werden: " + ToUtf8(reason) + "\n");
      return kReportExitFailed;
    }
    out.file = &output_file;
  }
  const std::string version = VersionNumber();
  GermanCsv german_csv;
  if (options.format == ReportFormat::kCsv && options.csv_dialect == CsvDialect::kExcelDe) {
    out.german_csv = &german_csv;
  }
  if (options.format == ReportFormat::kCsv) WriteCsvHeader(options, out);
  if (options.format == ReportFormat::kHtml) WriteHtmlHead(files, version, out);
  std::vector<std::u16string> plots;
  if (!options.plot_file.empty()) plots.assign(1, options.plot_file);
  bool failed = false;
  if (!options.plot_dir.empty()) {
    std::u16string reason;
    if (platform::MakeFolders(options.plot_dir, reason)) {
      plots = PlotPathsInFolder(options.plot_dir, files);
    } else {
      // The files are still reported, without pictures.
      Complain(out, "Der Ordner " + Quoted(options.plot_dir) +
                        " für die Bilder kann nicht angelegt werden: " + ToUtf8(reason));
      failed = true;
    }
  }

  const auto write = [&](const FileOutcome& outcome) {
    for (const std::string& text : outcome.complaints) Complain(out, text);
    failed = failed || outcome.failed;
  };
  LoadedTables tables;
  std::size_t k = 0;
  while (k < files.size() && !out.lost) {
    // A run of small files: each fitted on its own core. The fits of one file do not depend
    // on the number of threads, and the reports are written in file order, so the output is
    // the same bytes for any number of cores.
    std::size_t end = k;
    std::int64_t bytes = 0;
    while (files.size() > 1 && end < files.size() && end - k < kMostSideBySide) {
      const std::int64_t size = SideBySideSize(files[end]);
      if (size < 0 || (end > k && bytes + size > kMostSideBySideBytes)) break;
      bytes += size;
      ++end;
    }
    if (end - k > 1) {
      std::vector<std::string> texts(end - k);
      std::vector<FileOutcome> outcomes(end - k);
      accelerated::InFixedChunks(end - k, 1, [&](accelerated::Chunk chunk) {
        const std::size_t j = chunk.index;
        LoadedTables own;
        ReportOutput text;
        text.capture = &texts[j];
        WriteFileReport(ReportFile(files, k + j, plots, options, own, outcomes[j]), k + j, options,
                        text);
        FlushOutput(text);
      });
      for (std::size_t j = 0; j < end - k && !out.lost; ++j) {
        write(outcomes[j]);
        Emit(out, texts[j]);
      }
      k = end;
      continue;
    }
    // A large file (or a lone one) streams its report; its complaints come before it.
    FileOutcome outcome;
    const FileReport report = ReportFile(files, k, plots, options, tables, outcome);
    write(outcome);
    WriteFileReport(report, k, options, out);
    ++k;
  }
  if (options.format == ReportFormat::kHtml) WriteHtmlTail(version, out);
  FlushOutput(out);
  std::u16string output_reason = out.reason;
  if (out.file != nullptr) {
    if (out.lost) {
      platform::AbandonFileReplacement(output_file);
    } else if (!platform::FinishFileReplacement(output_file, output_reason)) {
      out.lost = true;
    }
  }
  if (out.lost) {
    if (out.file != nullptr) {
      platform::WriteStandardError(
          "hartmann-fit: Der Bericht kann nicht nach " + Quoted(options.output) +
          " geschrieben werden: " + ToUtf8(output_reason) + " (die Datei bleibt unverändert)\n");
    } else if (!out.reason.empty()) {
      platform::WriteStandardError(
          "hartmann-fit: Die Ausgabe kann nicht geschrieben werden: " + ToUtf8(out.reason) + "\n");
    }
    return kReportExitFailed;
  }
  return failed ? kReportExitFailed : kReportExitOk;
}

}  // namespace hartmann
