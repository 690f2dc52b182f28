#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/installed_files.h"
#include "platform/posix/program_module.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {

std::u16string InstalledReportDocument() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  // Debian compresses a document of its size; a plain installation keeps it as it is.
  for (const char* name : {"report.md.gz", "report.md"}) {
    const std::string candidate = folder + "../share/doc/hartmann-fit/" + name;
    char resolved[PATH_MAX];
    if (realpath(candidate.c_str(), resolved) != nullptr) return FromSystemText(resolved);
  }
  return {};
}

}  // namespace hartmann::platform
