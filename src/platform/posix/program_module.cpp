#include "platform/posix/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace hartmann::platform {

std::string ProgramFolder() {
  std::string path(PATH_MAX, '\0');
  const ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
  if (size <= 0 || static_cast<std::size_t>(size) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(size));
  return path.substr(0, path.rfind('/') + 1);
}

ProgramModule LoadProgramModule(const char* file_name, const char* installed_place,
                                const char* entry_name) {
  ProgramModule loaded;
  const std::string folder = ProgramFolder();
  if (folder.empty()) return loaded;
  for (const char* place : {file_name, installed_place}) {
    const std::string module = folder + place;
    if (access(module.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      loaded.why = error != nullptr ? error : module;
      continue;
    }
    if (void* entry = dlsym(handle, entry_name)) {
      loaded.entry = entry;
      return loaded;
    }
    const char* error = dlerror();
    loaded.why = error != nullptr ? error : module;
    dlclose(handle);
  }
  return loaded;
}

}  // namespace hartmann::platform
