#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hartmann::plot {

// Valid UTF-8 that XML 1.0 accepts: each ill-formed part becomes U+FFFD, as do the control
// characters XML forbids; tab, LF and CR become a blank, since every text is one line.
std::string CleanText(std::string_view bytes);

// Valid UTF-8 of at most max_characters: a longer text keeps its start and its end with "…"
// between them (a file name's extension stays visible), or only its start when at_end.
std::string ShortenText(std::string_view clean, std::size_t max_characters, bool at_end);

// Appends a clean text with &, <, >, " and ' written as entities.
void AppendEscaped(std::string& out, std::string_view clean);

// Appends a pixel coordinate rounded to 0.01 px, without trailing zeros ("12.5", "-3.07").
void AppendPixel(std::string& out, double pixel);

}  // namespace hartmann::plot
