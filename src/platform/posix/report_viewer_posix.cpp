#include <errno.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"
#include "platform/report_viewer.h"

namespace hartmann::platform {
namespace {

// The status a child gives when its program could not be started at all.
constexpr int kNotStarted = 127;

// An absolute path from the environment; relative ones are ignored, as the XDG base
// directories say.
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = AbsoluteFromEnvironment("HOME");
  if (!home.empty()) return home;
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
    return entry->pw_dir;
  }
  return {};
}

// Creates each missing folder of the path (0700: the cache is the user's alone); true when
// the path then is a folder.
bool MakeFolders(const std::string& path, std::u16string& reason) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = WriteErrorText(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    reason = u"„" + FromSystemText(path) + u"“ ist kein Ordner";
    return false;
  }
  return true;
}

// Runs the program (looked up on PATH) with the arguments and waits for it: its exit status,
// kNotStarted when it could not be started.
int RunAndWait(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return kNotStarted;
  if (child == 0) {
    // The program ignores SIGPIPE; the viewer gets the default it expects.
    signal(SIGPIPE, SIG_DFL);
    execvp(argv[0], argv.data());
    _exit(kNotStarted);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kNotStarted;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return kNotStarted;
}

std::u16string Outcome(const std::string& program, int status) {
  if (status == kNotStarted) return FromSystemText(program) + u" ist nicht da";
  return FromSystemText(program) + u" endete mit Status " + FromSystemText(std::to_string(status));
}

}  // namespace

std::u16string ReportCacheFolder(std::u16string& reason) {
  std::string cache = AbsoluteFromEnvironment("XDG_CACHE_HOME");
  if (cache.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) {
      reason = u"kein Cache-Ordner: weder XDG_CACHE_HOME noch HOME nennen einen absoluten Pfad";
      return {};
    }
    cache = home + "/.cache";
  }
  while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
  const std::string folder = cache + "/hartmann-fit";
  if (!MakeFolders(folder, reason)) return {};
  return FromSystemText(folder + "/");
}

bool OpenWithViewer(const std::u16string& path, std::u16string& reason) {
  const std::string file = ToSystemText(path);
  const int xdg_open = RunAndWait({"xdg-open", file});
  if (xdg_open == 0) return true;
  const int gio = RunAndWait({"gio", "open", file});
  if (gio == 0) return true;
  reason = u"kein Programm zum Anzeigen gefunden (" + Outcome("xdg-open", xdg_open) + u"; " +
           Outcome("gio open", gio) + u")";
  return false;
}

}  // namespace hartmann::platform
