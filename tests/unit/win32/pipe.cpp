#include "pipe.h"

#include <gtest/gtest.h>

namespace hartmann::testing {

Pipe::Pipe() {
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
  if (!CreatePipe(&read_end, &write_end, &attributes, 1 << 16)) {
    ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
  }
}

Pipe::~Pipe() {
  CloseWriteEnd();
  CloseReadEnd();
}

void Pipe::Write(const std::string& bytes) const {
  DWORD wrote = 0;
  ASSERT_TRUE(
      WriteFile(write_end, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr));
  ASSERT_EQ(wrote, bytes.size());
}

void Pipe::CloseWriteEnd() {
  if (write_end != nullptr) CloseHandle(write_end);
  write_end = nullptr;
}

void Pipe::CloseReadEnd() {
  if (read_end != nullptr) CloseHandle(read_end);
  read_end = nullptr;
}

std::string Pipe::ReadAll() const {
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(read_end, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
    bytes.append(chunk, got);
  }
  return bytes;
}

std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

}  // namespace hartmann::testing
