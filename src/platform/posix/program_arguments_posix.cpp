#include "platform/posix/utf8_text.h"
#include "platform/program_arguments.h"

namespace hartmann::platform {

std::vector<std::u16string> ProgramArguments(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int k = 1; k < argc; ++k) arguments.push_back(FromSystemText(argv[k]));
  return arguments;
}

}  // namespace hartmann::platform
