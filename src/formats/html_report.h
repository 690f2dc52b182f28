#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fit/file_report.h"
#include "fit/report_options.h"
#include "formats/report_output.h"

namespace hartmann {

// The report as one HTML5 page for all files of a run (--format html): self-contained (its
// style and its pictures inline, no reference to anything outside it), readable without
// scripts, printable on A4 with one file to a page where it fits. Its bytes depend on the
// files and the options alone (no date), so the same run gives the same page.

// The page's head and its title block: the files in the order given, the program's version.
void WriteHtmlHead(const std::vector<std::u16string>& files, const std::string& version,
                   ReportOutput& out);

// The section of one file (number from 1, in the order of the files): what was read, the fit,
// its quality, the correlations, n at the positions, the Abbe numbers, the comparison, the
// picture (svg: the picture's SVG element, empty when there is none), the warnings and the
// residuals.
void WriteHtmlFile(const FileReport& report, std::size_t number, const std::string& svg,
                   const ReportOptions& options, ReportOutput& out);

// The end of the page.
void WriteHtmlTail(const std::string& version, ReportOutput& out);

// Text for an HTML text node or attribute value: & < > " ' as references; bytes that are no
// UTF-8, control characters (all but tab, line feed and carriage return) and noncharacters,
// which HTML does not allow, as U+FFFD.
std::string HtmlEscaped(std::string_view text);

}  // namespace hartmann
