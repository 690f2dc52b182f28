#include "driver/run_desktop_report.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "driver/command_line.h"
#include "driver/run_lab_report.h"
#include "platform/file_access.h"
#include "platform/file_dialog.h"
#include "platform/file_output.h"
#include "platform/message_box.h"
#include "platform/report_viewer.h"
#include "platform/standard_streams.h"
#include "platform/startup.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

constexpr char16_t kTitle[] = u"Hartmann-Fit Bericht";
constexpr char16_t kChooserTitle[] = u"Bitte Dateien für den Bericht auswählen";
constexpr char16_t kChooserFilter[] = u"Alle (*.*)|*.*";
constexpr int kExitFailed = 1;
constexpr std::size_t kLongestStem = 80;
constexpr std::size_t kLinesInBox = 10;

std::u16string Utf16(std::string_view bytes) {
  std::u16string text;
  DecodeUtf8(bytes, text);
  return text;
}

std::u16string Number(std::size_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// What the report said on standard error, for the box: each line without the program's name
// in front, the first kLinesInBox of them (a box of many files' lines would not fit the
// screen) and the count of the others.
std::u16string Complaints(const std::string& standard_error) {
  std::u16string text;
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < standard_error.size()) {
    std::size_t end = standard_error.find('\n', start);
    if (end == std::string::npos) end = standard_error.size();
    std::string_view line(standard_error.data() + start, end - start);
    constexpr std::string_view kName = "hartmann-fit: ";
    if (line.substr(0, kName.size()) == kName) line.remove_prefix(kName.size());
    if (!line.empty() && ++lines <= kLinesInBox) {
      if (!text.empty()) text += u"\n";
      text += Utf16(line);
    }
    start = end + 1;
  }
  if (lines > kLinesInBox) {
    text += u"\n… und " + Number(lines - kLinesInBox) +
            (lines - kLinesInBox == 1 ? u" weitere Meldung" : u" weitere Meldungen");
  }
  return text;
}

// The page is there when the report wrote something into it (it was emptied before).
bool PageIsWritten(const std::u16string& page) {
  std::u16string reason;
  const platform::FileHandle file = platform::OpenDataFile(page, reason);
  if (file == platform::kNoFile) return false;
  const bool written = platform::DataFileSize(file) > 0;
  platform::CloseDataFile(file);
  return written;
}

}  // namespace

std::u16string DesktopReportPageName(const std::vector<std::u16string>& files) {
  std::u16string stem;
  if (!files.empty()) {
    const std::u16string& first = files.front();
    stem = first.substr(
        first.find_last_of(u"/\\") == std::u16string::npos ? 0 : first.find_last_of(u"/\\") + 1);
    const std::size_t dot = stem.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0) stem.resize(dot);
  }
  // Only what every file system takes in a name: no control characters, none of \/:*?"<>|,
  // and no leading dot (a hidden file).
  for (char16_t& unit : stem) {
    if (unit < 0x20 || unit == 0x7F ||
        std::u16string_view(u"\\/:*?\"<>|").find(unit) != std::u16string_view::npos) {
      unit = u'_';
    }
  }
  while (!stem.empty() && (stem.front() == u'.' || stem.front() == u' ')) stem.erase(0, 1);
  if (stem.size() > kLongestStem) stem.resize(kLongestStem);
  // A cut may not leave half of a surrogate pair.
  if (!stem.empty() && stem.back() >= 0xD800 && stem.back() <= 0xDBFF) stem.pop_back();
  if (stem.empty()) stem = u"bericht";
  if (files.size() > 1) stem += u"-und-" + Number(files.size() - 1) + u"-weitere";
  return stem + u".html";
}

int RunDesktopReport(const std::vector<std::u16string>& given) {
  platform::StartDialogs();
  std::vector<std::u16string> files = given;
  if (files.empty()) {
    files = platform::ChooseDataFiles(kChooserTitle, kChooserFilter);
    // A cancelled choice is no failure: it ends quietly, as the interactive program's does.
    if (files.empty()) return kExitFailed;
  }
  std::u16string reason;
  const std::u16string folder = platform::ReportCacheFolder(reason);
  if (folder.empty()) {
    platform::ShowErrorBox(kTitle,
                           u"Der Ordner für die Berichtsseite kann nicht angelegt "
                           u"werden: " +
                               reason);
    return kExitFailed;
  }
  const std::u16string page = folder + DesktopReportPageName(files);
  // Emptied first: a page of an earlier run is never shown for this one.
  if (!platform::WriteWholeFile(page, "", reason)) {
    platform::ShowErrorBox(kTitle,
                           u"Die Seite „" + page + u"“ kann nicht geschrieben werden: " + reason);
    return kExitFailed;
  }

  // The report as the command line would run it, so that it is that report in every detail.
  std::vector<std::u16string> arguments = {u"--report", u"--format", u"html",
                                           u"--output", page,        u"--"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  const CommandLine line = ParseCommandLine(arguments);
  if (line.mode != ProgramMode::kReport) {
    platform::ShowErrorBox(kTitle, u"Der Bericht lässt sich nicht aufrufen: " + Utf16(line.error));
    return kExitFailed;
  }
  std::string said;
  platform::CopyStandardErrorTo(&said);
  int status = RunLabReport(line.files, line.options);
  platform::CopyStandardErrorTo(nullptr);

  std::u16string problems = Complaints(said);
  if (!PageIsWritten(page)) {
    if (!problems.empty()) problems += u"\n";
    problems += u"Die Seite „" + page + u"“ ist nicht entstanden.";
    platform::ShowErrorBox(kTitle, problems);
    return kExitFailed;
  }
  if (!platform::OpenWithViewer(page, reason)) {
    if (!problems.empty()) problems += u"\n\n";
    problems += u"Die Seite „" + page + u"“ kann nicht angezeigt werden: " + reason +
                u"\nSie lässt sich mit einem Browser öffnen.";
    status = kExitFailed;
  } else if (!problems.empty()) {
    problems += u"\n\nDer Bericht steht auf der Seite „" + page + u"“.";
  }
  if (!problems.empty()) platform::ShowErrorBox(kTitle, problems);
  return status;
}

}  // namespace hartmann
