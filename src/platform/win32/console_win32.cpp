#include "platform/win32/console_win32.h"

#include <cstddef>
#include <string>

#include "platform/console.h"
#include "platform/win32/redirected_input.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_all.h"

namespace hartmann::platform {
namespace {

// Processed control keys, line input and echo.
constexpr DWORD kLineInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
static_assert(kLineInputMode == 7);
constexpr DWORD kConsoleReadUnits = 4096;

ConsoleKind console_kind = ConsoleKind::kOwnConsole;
HANDLE console_input = nullptr;
HANDLE console_output = nullptr;
CRITICAL_SECTION input_lock;
RedirectedInput redirected_input;

enum class ConsoleWrite { kWritten, kNotConsole, kLost };

// Writes all units with WriteConsoleW. A first write that fails means the output is not a
// console; a later one, that the console stopped taking output.
ConsoleWrite WriteToConsole(const std::wstring& units) {
  DWORD error = 0;
  const std::size_t done =
      WriteAll(units.size(), error, [&](std::size_t at, std::size_t left, DWORD& wrote) {
        return WriteConsoleW(console_output, units.data() + at, static_cast<DWORD>(left), &wrote,
                             nullptr);
      });
  if (done == units.size()) return ConsoleWrite::kWritten;
  return done == 0 ? ConsoleWrite::kNotConsole : ConsoleWrite::kLost;
}

// The bytes a pipe or file receives for the units: the units themselves (UTF-16LE) from the
// program of the graphical subsystem, UTF-8 from its console twin.
std::string FileBytes(const std::wstring& units) {
  if (console_kind == ConsoleKind::kOwnConsole) {
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(wchar_t));
  }
  if (units.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// Writes the units to a pipe or file; false when the output takes no more.
bool WriteToFile(const std::wstring& units) {
  const std::string bytes = FileBytes(units);
  DWORD error = 0;
  return WriteAll(bytes.size(), error, [&](std::size_t done, std::size_t left, DWORD& wrote) {
           return WriteFile(console_output, bytes.data() + done, static_cast<DWORD>(left), &wrote,
                            nullptr);
         }) == bytes.size();
}

// Reads one line from a console; a line longer than one read is still one line. False when
// the input is not a console.
bool ReadConsoleLine() {
  SetConsoleMode(console_input, kLineInputMode);
  std::wstring units(kConsoleReadUnits, L'\0');
  bool first_read = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadConsoleW(console_input, units.data(), kConsoleReadUnits, &got, nullptr)) {
      return !first_read;
    }
    first_read = false;
    if (got == 0 || units[got - 1] == L'\n') return true;
  }
}

}  // namespace

void SetConsoleKind(ConsoleKind kind) {
  console_kind = kind;
}

ConsoleKind GetConsoleKind() {
  return console_kind;
}

void TakeConsoleHandles() {
  static const bool lock_ready = (InitializeCriticalSection(&input_lock), true);
  (void)lock_ready;
  console_input = GetStdHandle(STD_INPUT_HANDLE);
  console_output = GetStdHandle(STD_OUTPUT_HANDLE);
  EnterCriticalSection(&input_lock);
  redirected_input = RedirectedInput{};
  redirected_input.byte_units = console_kind == ConsoleKind::kStartingConsole;
  LeaveCriticalSection(&input_lock);
}

bool PrintLine(const std::u16string& text) {
  const std::wstring units = ToWideText(text) + L"\r\n";
  const ConsoleWrite console = WriteToConsole(units);
  const bool written = console == ConsoleWrite::kWritten ||
                       (console == ConsoleWrite::kNotConsole && WriteToFile(units));
  FlushFileBuffers(console_output);
  return written;
}

bool WaitForEnter() {
  if (ReadConsoleLine()) return true;
  EnterCriticalSection(&input_lock);
  const bool line_read = ReadRedirectedLine(console_input, redirected_input, nullptr);
  LeaveCriticalSection(&input_lock);
  return line_read;
}

}  // namespace hartmann::platform
