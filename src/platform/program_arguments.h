#pragma once

#include <string>
#include <vector>

namespace hartmann::platform {

// The arguments of main() after the program's name, as the program's text. On systems whose
// arguments are bytes, bytes that are not UTF-8 survive the way to a file name and back.
std::vector<std::u16string> ProgramArguments(int argc, char** argv);

}  // namespace hartmann::platform
