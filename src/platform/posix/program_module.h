#pragma once

#include <string>

namespace hartmann::platform {

// The folder of the running program with its final '/', from the system's own link to it
// (never from the environment or the current folder); empty when it cannot be told.
std::string ProgramFolder();

// A module of the program's own: the shared object file_name beside the program (the build
// folder) or at installed_place from its folder (lib/hartmann-fit/ of an installed program),
// opened and asked for entry_name. entry is null when no module gave it; why then holds the
// system's reason where a module was there but did not load, and is empty where none was.
struct ProgramModule {
  void* entry = nullptr;
  std::string why;
};
ProgramModule LoadProgramModule(const char* file_name, const char* installed_place,
                                const char* entry_name);

}  // namespace hartmann::platform
