#include "driver/run_hartmann_fit.h"

// The program reads no command line.
int main() {
  return hartmann::RunHartmannFit();
}
