#include "driver/run_program.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
  return hartmann::RunProgram(hartmann::platform::ProgramArguments(argc, argv));
}
