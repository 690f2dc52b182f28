#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One warning of the report: a stable English code for programs (JSON, CSV), the German
// sentence the text report prints, and the file's line numbers it is about (1-based; empty
// where no line is meant).
struct ReportWarning {
  std::string code;
  std::string text;
  std::vector<std::size_t> lines;
};
