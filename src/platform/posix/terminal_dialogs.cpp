#include "platform/posix/terminal_dialogs.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {
namespace {

// No path the system can open is longer than this (PATH_MAX, with its NUL), so a longer line
// is not kept in memory however long it runs.
constexpr std::size_t kLongestPath = 4095;

bool NamesFile(const std::string& path) {
  struct stat status {};
  return !path.empty() && path.find('\0') == std::string::npos && stat(path.c_str(), &status) == 0;
}

// The path a typed line means. The literal text comes first; when it names no file, the
// forms a terminal or a shell habit gives are tried: trailing blanks dropped (a dragged file
// is typed with a space after it), then surrounding quotes ('...' or "...", as dragging
// types a path) taken off, or a leading ~/ read as the home folder. Nothing else is expanded
// and no shell is run. When no form names a file, the literal text goes on to be refused.
std::string FindTypedPath(const std::string& typed) {
  if (NamesFile(typed)) return typed;
  std::string path = typed;
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
  if (NamesFile(path)) return path;
  if (path.size() >= 2 && (path.front() == '\'' || path.front() == '"') &&
      path.back() == path.front()) {
    path = path.substr(1, path.size() - 2);
  } else if (path.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return typed;
    path = std::string(home) + path.substr(1);
  } else {
    return typed;
  }
  return NamesFile(path) ? path : typed;
}

}  // namespace

std::u16string AskForPathOnTerminal(const std::u16string& title) {
  for (;;) {
    WriteToStandardError(ToSystemText(title) + ": ");
    std::string line;
    bool too_long = false;
    // A path typed without a line end before the input ended still counts.
    const bool complete = ReadInputLine(&line, kLongestPath, &too_long);
    if (!complete) WriteToStandardError("\n");
    if (!too_long) return FromSystemText(FindTypedPath(line));
    WriteToStandardError(ToSystemText(u"Der Pfad ist zu lang: höchstens 4095 Bytes.") + "\n");
    if (!complete) return {};
  }
}

std::vector<std::u16string> AskForPathsOnTerminal(const std::u16string& title) {
  std::vector<std::u16string> paths;
  for (std::u16string path = AskForPathOnTerminal(title + u" (eine je Zeile, zuletzt eine leere "
                                                          u"Zeile)");
       !path.empty(); path = AskForPathOnTerminal(u"Weitere Datei")) {
    paths.push_back(path);
  }
  return paths;
}

void ShowBoxOnTerminal(const std::u16string& title, const std::u16string& text) {
  WriteToStandardError(ToSystemText(title) + "\n" + ToSystemText(text) + "\n");
}

}  // namespace hartmann::platform
