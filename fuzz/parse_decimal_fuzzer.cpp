// Arbitrary bytes as a field.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "measurements/parse_decimal.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

char Lower(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool IsWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != Lower(word[i])) return false;
  }
  return true;
}

bool IsAsciiSpace(char ch) {
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Whether every byte is one of the characters the number scan knows.
bool NumberAlphabetOnly(std::string_view text) {
  for (const char ch : text) {
    const bool known = IsAsciiSpace(ch) || (ch >= '0' && ch <= '9') || ch == '.' || ch == '+' ||
                       ch == '-' || ch == 'e' || ch == 'E';
    if (!known) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const float value = hartmann::ParseDecimal(text);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);

  // What the scan says of the field fits its value.
  const hartmann::DecimalField field = hartmann::ScanDecimal(text);
  Check(std::bit_cast<std::uint32_t>(field.value) == bits, "the scan gives the same value");
  Check(field.number || bits == 0, "a field without a number reads as +0");
  Check(!field.named || field.number, "a name is a number");
  Check(!field.out_of_range || value == 0 || value - value != 0,
        "a number beyond the float range reads as 0 or an infinity");
  Check(!(field.named && field.text_after), "a name is the whole field");

  const bool nan_word = IsWord(text, "nan");
  Check((value != value) == nan_word, "a NaN comes from the word NaN and from nothing else");
  if (nan_word) Check(bits == 0xFFC00000u, "the NaN has the bits 0xFFC00000");
  if (IsWord(text, "+infinity")) Check(bits == 0x7F800000u, "+Infinity by name");
  if (IsWord(text, "-infinity")) Check(bits == 0xFF800000u, "-Infinity by name");

  // Up to 19 digits after optional white space and sign: the integer, rounded once.
  std::size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = text.size() - i;
  bool all_digits = digits > 0 && digits <= 19;
  std::uint64_t integer = 0;
  for (std::size_t k = i; all_digits && k < text.size(); ++k) {
    all_digits = text[k] >= '0' && text[k] <= '9';
    integer = integer * 10 + static_cast<std::uint64_t>(text[k] - '0');
  }
  if (all_digits) {
    const float expected = static_cast<float>(integer);
    Check(value == (negative ? -expected : expected), "an integer reads as itself, rounded");
  }

  // Texts of the number's own characters read as the C library reads them: the same grammar
  // without the names, hexadecimal forms or locales that could tell them apart. A NUL ends
  // the C library's text.
  if (NumberAlphabetOnly(text)) {
    const float expected = std::strtof(text.c_str(), nullptr);
    Check(bits == std::bit_cast<std::uint32_t>(expected), "the same value as strtof");
  }
  return 0;
}
