#pragma once

namespace hartmann::platform {

// Where the console comes from. The program of the graphical subsystem opens a console of its
// own and writes UTF-16 units where its output is not a console; its console-subsystem twin
// uses the console it was started from and writes UTF-8 (and reads lines of bytes) where its
// output or input is not a console, as other console programs do.
enum class ConsoleKind { kOwnConsole, kStartingConsole };

// Chosen by the entry point before start-up; the program of the graphical subsystem keeps the
// default.
void SetConsoleKind(ConsoleKind kind);
ConsoleKind GetConsoleKind();

// Takes the standard input and output handles of the console that start-up has opened.
void TakeConsoleHandles();

}  // namespace hartmann::platform
