/*
 * Quotes text for JSON and CSV: both functions first pass it through ValidUtf8 and then go byte by
 * byte, which keeps characters of several bytes whole because none of their bytes equals an ASCII
 * character.
 */
#include "formats/json_text.h"

#include "text/utf8.h"

namespace hartmann {

std::string JsonString(std::string_view utf8) {
  const std::string text = ValidUtf8(utf8);
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the test for control
    // characters below 0x20.
    const auto b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20 || b == 0x7F) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string CsvField(std::string_view utf8) {
  const std::string text = ValidUtf8(utf8);
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string out = "\"";
  for (const char ch : text) {
    if (ch == '"') out.push_back('"');
    out.push_back(ch);
  }
  out.push_back('"');
  return out;
}

}  // namespace hartmann
