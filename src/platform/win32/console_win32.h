#pragma once

namespace hartmann::platform {

// Takes the standard input and output handles of the console that start-up has opened.
void TakeConsoleHandles();

}  // namespace hartmann::platform
