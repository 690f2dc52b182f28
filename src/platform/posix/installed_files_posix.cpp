#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/installed_files.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {

std::u16string InstalledReportDocument() {
  // The program's own file, from the system's link to it (never from the environment).
  std::string program(PATH_MAX, '\0');
  const ssize_t size = readlink("/proc/self/exe", program.data(), program.size());
  if (size <= 0 || static_cast<std::size_t>(size) >= program.size()) return {};
  program.resize(static_cast<std::size_t>(size));
  const std::string folder = program.substr(0, program.rfind('/') + 1);
  // Debian compresses a document of its size; a plain installation keeps it as it is.
  for (const char* name : {"report.md.gz", "report.md"}) {
    const std::string candidate = folder + "../share/doc/hartmann-fit/" + name;
    char resolved[PATH_MAX];
    if (realpath(candidate.c_str(), resolved) != nullptr) return FromSystemText(resolved);
  }
  return {};
}

}  // namespace hartmann::platform
