#include <cstddef>
#include <string>

#include "platform/standard_error_copy.h"
#include "platform/standard_streams.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_all.h"

namespace hartmann::platform {
namespace {

// A console takes the text as UTF-16 through WriteConsoleW; a pipe or a file the UTF-8 bytes
// as they are. The caller hands over whole lines, so no character is split between calls.
bool WriteStream(DWORD which, std::string_view bytes, DWORD& error) {
  error = 0;
  const HANDLE stream = GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
    error = ERROR_INVALID_HANDLE;
    return false;
  }
  DWORD mode = 0;
  if (GetConsoleMode(stream, &mode)) {
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        units);
    return WriteAll(text.size(), error, [&](std::size_t done, std::size_t left, DWORD& wrote) {
             return WriteConsoleW(stream, text.data() + done, static_cast<DWORD>(left), &wrote,
                                  nullptr);
           }) == text.size();
  }
  return WriteAll(bytes.size(), error, [&](std::size_t done, std::size_t left, DWORD& wrote) {
           return WriteFile(stream, bytes.data() + done, static_cast<DWORD>(left), &wrote, nullptr);
         }) == bytes.size();
}

}  // namespace

void PrepareStandardStreams() {}

bool WriteStandardOutput(std::string_view bytes, std::u16string& reason) {
  DWORD error = 0;
  if (WriteStream(STD_OUTPUT_HANDLE, bytes, error)) return true;
  // A reader that went away is an ordinary end, as on a closed pipe elsewhere.
  reason = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ? u"" : WriteErrorText(error);
  return false;
}

void WriteStandardError(std::string_view bytes) {
  KeepStandardErrorCopy(bytes);
  DWORD error = 0;
  WriteStream(STD_ERROR_HANDLE, bytes, error);
}

}  // namespace hartmann::platform
