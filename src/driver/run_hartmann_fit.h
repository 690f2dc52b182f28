#pragma once

namespace hartmann {

// The program's one flow: console, file choice, load, start values, then the approximation
// loop for as long as the console lives. Returns the process's exit status.
int RunHartmannFit();

}  // namespace hartmann
