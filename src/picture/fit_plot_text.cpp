#include "picture/fit_plot_text.h"

#include <cmath>
#include <cstdint>

#include "text/utf8.h"

namespace hartmann::plot {
namespace {

bool IsContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The byte offset of the character with the given index (or the end).
std::size_t OffsetOfCharacter(std::string_view clean, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t seen = 0; offset < clean.size(); ++offset) {
    if (IsContinuation(clean[offset])) continue;
    if (seen == index) return offset;
    ++seen;
  }
  return clean.size();
}

}  // namespace

std::string CleanText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Character character = DecodeUtf8Character(bytes);
    char32_t code = character.code;
    if (code == U'\t' || code == U'\n' || code == U'\r') {
      code = U' ';
    } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
               (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) {
      // No XML character (below 0x20, U+FFFE, U+FFFF), or one that XML discourages and an HTML
      // page, which holds the picture inline, does not allow: the controls from U+007F to
      // U+009F and the noncharacters.
      code = kReplacementCharacter;
    }
    AppendUtf8(out, code);
    bytes.remove_prefix(character.length);
  }
  return out;
}

std::string ShortenText(std::string_view clean, std::size_t max_characters, bool at_end) {
  const std::size_t count = CountUtf8Characters(clean);
  if (count <= max_characters) return std::string(clean);
  if (max_characters == 0) return std::string();
  const std::size_t kept = max_characters - 1;
  const std::size_t head = at_end ? kept : kept - kept / 2;
  std::string out(clean.substr(0, OffsetOfCharacter(clean, head)));
  out += "\u2026";
  out += clean.substr(OffsetOfCharacter(clean, count - (kept - head)));
  return out;
}

void AppendEscaped(std::string& out, std::string_view clean) {
  for (char ch : clean) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(ch);
    }
  }
}

void AppendPixel(std::string& out, double pixel) {
  // Far outside the picture a coordinate only needs to stay there; NaN never gets this far.
  if (!(pixel > -100000.0)) pixel = -100000.0;
  if (pixel > 100000.0) pixel = 100000.0;
  std::int64_t hundredths = std::llround(pixel * 100.0);
  if (hundredths < 0) {
    out.push_back('-');
    hundredths = -hundredths;
  }
  out += std::to_string(hundredths / 100);
  const int fraction = static_cast<int>(hundredths % 100);
  if (fraction != 0) {
    out.push_back('.');
    out.push_back(static_cast<char>('0' + fraction / 10));
    if (fraction % 10 != 0) out.push_back(static_cast<char>('0' + fraction % 10));
  }
}

}  // namespace hartmann::plot
