#pragma once

#include <string>

namespace hartmann {

// The program's one flow: console, file choice, load, start values, then the approximation
// loop for as long as the console lives. Returns the process's exit status. With a data path
// the first file is that one instead of the chooser's.
int RunHartmannFit(const std::u16string& data_path = std::u16string());

}  // namespace hartmann
