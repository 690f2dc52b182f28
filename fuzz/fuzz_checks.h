#pragma once

// What the fuzzers' checks share. They are written from the formats' rules and share nothing
// with the program, so that a fault of the program is not repeated in the check.

#include <string>
#include <string_view>

// The checks themselves need no coverage of their own; without it they take far less time.
#if defined(__clang__)
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NO_COVERAGE
#endif

// Code points as UTF-8, each surrogate (one that was left unpaired) as U+FFFD.
NO_COVERAGE inline std::string Utf8OfCodes(std::u32string_view codes) {
  std::string utf8;
  for (char32_t code : codes) {
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    } else if (code < 0x10000) {
      utf8 +=
          {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
           static_cast<char>(0x80 | (code & 0x3F))};
    } else {
      utf8 +=
          {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
           static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
    }
  }
  return utf8;
}
