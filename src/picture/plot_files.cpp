#include "picture/plot_files.h"

#include <algorithm>
#include <cstddef>
#include <set>

namespace hartmann {
namespace {

// Both separators count: a Windows path may use either, and on other systems a backslash in
// a data file's name only shortens the picture's name.
std::u16string BaseName(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name.empty() ? u"plot" : name;
}

std::u16string Folded(std::u16string name) {
  for (char16_t& ch : name) {
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  }
  return name;
}

std::u16string Number(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

PlotFileKind PlotKindOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
    return PlotFileKind::kOther;
  }
  const std::u16string extension = Folded(path.substr(dot));
  if (extension == u".svg") return PlotFileKind::kSvg;
  if (extension == u".png") return PlotFileKind::kPng;
  if (extension == u".pdf") return PlotFileKind::kPdf;
  return PlotFileKind::kOther;
}

std::vector<std::u16string> PlotPathsInFolder(const std::u16string& folder,
                                              const std::vector<std::u16string>& data_files) {
  std::u16string prefix = folder;
  if (!prefix.empty() && prefix.back() != u'/' && prefix.back() != u'\\') prefix += u'/';
  std::set<std::u16string> taken;
  std::vector<std::u16string> paths;
  for (const std::u16string& file : data_files) {
    const std::u16string base = BaseName(file);
    std::u16string name = base + u".svg";
    for (std::size_t k = 2; taken.count(Folded(name)) > 0; ++k) {
      name = base + u"-" + Number(k) + u".svg";
    }
    taken.insert(Folded(name));
    paths.push_back(prefix + name);
  }
  return paths;
}

}  // namespace hartmann
