// Writes what the console of the running hartmann-fit.exe (or of the program named) shows:
//   read_console OUTPUT [PROGRAM]
// attaches to that program's console and writes the screen's lines up to the cursor, trailing
// blanks removed, to OUTPUT as UTF-16LE with CR LF. Exit status 3 when no such program runs.
#include <string>

#include "platform/win32/windows_api.h"

#include <tlhelp32.h>

namespace {

DWORD FindProgram(const wchar_t* name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
       more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) return 2;
  const DWORD program = FindProgram(argc == 3 ? argv[2] : L"hartmann-fit.exe");
  if (program == 0) return 3;
  FreeConsole();
  if (!AttachConsole(program)) return 4;
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return 5;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) return 6;
  std::wstring text;
  const SHORT width = info.dwSize.X;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::wstring line(static_cast<std::size_t>(width), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(width), COORD{0, row},
                                &got);
    line.resize(got);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    text += line + L"\r\n";
  }
  CloseHandle(screen);
  FreeConsole();
  const HANDLE output = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return 7;
  DWORD wrote = 0;
  WriteFile(output, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &wrote,
            nullptr);
  CloseHandle(output);
  return 0;
}
