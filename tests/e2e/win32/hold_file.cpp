// Holds a file open without sharing, as another program that has it open would:
//   hold_file DATA READY RELEASE
// opens DATA, creates the file READY once it holds DATA, and closes DATA when the file RELEASE
// appears (or after two minutes).
#include "platform/win32/windows_api.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const HANDLE held =
      CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 3;
  const HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 4;
  CloseHandle(ready);
  for (int waited = 0; waited < 1200; ++waited) {
    if (GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(100);
  }
  CloseHandle(held);
  return 0;
}
