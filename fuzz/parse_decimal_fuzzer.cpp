// Arbitrary UTF-16 text (the input's bytes as little-endian code units) as a field.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "measurements/parse_decimal.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

char16_t Lower(char16_t ch) {
  return ch >= u'A' && ch <= u'Z' ? ch - u'A' + u'a' : ch;
}

bool IsWord(const std::u16string& text, const char16_t* word) {
  std::size_t i = 0;
  for (; word[i] != 0; ++i) {
    if (i >= text.size() || Lower(text[i]) != Lower(word[i])) return false;
  }
  return i == text.size();
}

bool IsAsciiSpace(char16_t ch) {
  return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

// The text as ASCII when every unit is one of the characters the number scan knows.
bool NumberAlphabetOnly(const std::u16string& text, std::string& ascii) {
  ascii.clear();
  for (const char16_t ch : text) {
    const bool known = IsAsciiSpace(ch) || (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'+' ||
                       ch == u'-' || ch == u'e' || ch == u'E';
    if (!known) return false;
    ascii.push_back(static_cast<char>(ch));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const float value = hartmann::ParseDecimal(text);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);

  const bool nan_word = IsWord(text, u"nan");
  Check((value != value) == nan_word, "a NaN comes from the word NaN and from nothing else");
  if (nan_word) Check(bits == 0xFFC00000u, "the NaN has the bits 0xFFC00000");
  if (IsWord(text, u"+infinity")) Check(bits == 0x7F800000u, "+Infinity by name");
  if (IsWord(text, u"-infinity")) Check(bits == 0xFF800000u, "-Infinity by name");

  // Up to 19 digits after optional white space and sign: the integer, rounded once.
  std::size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const std::size_t digits = text.size() - i;
  bool all_digits = digits > 0 && digits <= 19;
  std::uint64_t integer = 0;
  for (std::size_t k = i; all_digits && k < text.size(); ++k) {
    all_digits = text[k] >= u'0' && text[k] <= u'9';
    integer = integer * 10 + static_cast<std::uint64_t>(text[k] - u'0');
  }
  if (all_digits) {
    const float expected = static_cast<float>(integer);
    Check(value == (negative ? -expected : expected), "an integer reads as itself, rounded");
  }

  // Texts of the number's own characters read as the C library reads them: the same grammar
  // without the names, hexadecimal forms or locales that could tell them apart.
  std::string ascii;
  if (NumberAlphabetOnly(text, ascii)) {
    const float expected = std::strtof(ascii.c_str(), nullptr);
    Check(bits == std::bit_cast<std::uint32_t>(expected), "the same value as strtof");
  }
  return 0;
}
