#include "platform/win32/redirected_input.h"

#include <array>
#include <string>

#include "platform/win32/windows_api.h"

namespace hartmann::platform {
namespace {

constexpr DWORD kReadBytes = 4096;

// Reads more units into the carry-over buffer; false when the stream has nothing more.
bool Refill(HANDLE input, RedirectedInput& state) {
  std::array<unsigned char, kReadBytes> bytes{};
  DWORD got = 0;
  if (!ReadFile(input, bytes.data(), kReadBytes, &got, nullptr)) {
    // A message-mode pipe reports a long message in parts; every other error ends the input.
    if (GetLastError() != ERROR_MORE_DATA) return false;
  }
  if (got == 0) return false;
  state.carry.clear();
  state.next = 0;
  DWORD k = 0;
  if (state.byte_units) {
    state.carry.assign(bytes.begin(), bytes.begin() + got);
    return true;
  }
  if (state.has_odd_byte) {
    state.carry.push_back(static_cast<char16_t>(state.odd_byte | (bytes[0] << 8)));
    state.has_odd_byte = false;
    k = 1;
  }
  for (; k + 1 < got; k += 2) {
    state.carry.push_back(static_cast<char16_t>(bytes[k] | (bytes[k + 1] << 8)));
  }
  if (k < got) {
    state.odd_byte = bytes[k];
    state.has_odd_byte = true;
  }
  return true;
}

// A line read as bytes becomes UTF-16 units once it is whole.
bool EndLine(const RedirectedInput& state, std::u16string* line) {
  if (line == nullptr || !state.byte_units || line->empty()) return true;
  const std::string bytes(line->begin(), line->end());
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring units(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), units.data(), size);
  line->assign(units.begin(), units.end());
  return true;
}

}  // namespace

bool ReadRedirectedLine(void* input, RedirectedInput& state, std::u16string* line) {
  if (line != nullptr) line->clear();
  for (;;) {
    while (state.next < state.carry.size()) {
      const char16_t unit = state.carry[state.next++];
      if (state.skip_line_feed) {
        state.skip_line_feed = false;
        if (unit == u'\n') continue;
      }
      if (unit == u'\n') return EndLine(state, line);
      if (unit == u'\r') {
        state.skip_line_feed = true;
        return EndLine(state, line);
      }
      if (line != nullptr) line->push_back(unit);
    }
    if (state.ended) return false;
    if (!Refill(static_cast<HANDLE>(input), state)) {
      state.ended = true;
      state.carry.clear();
      state.next = 0;
      return false;
    }
  }
}

}  // namespace hartmann::platform
