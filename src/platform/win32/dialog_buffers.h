#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hartmann::platform {

// The open-file dialog's path buffer, terminating NUL included: a path has at most 259 units.
inline constexpr std::size_t kDialogPathUnits = 260;

// The filter as the dialog takes it: the "|"-separated label and pattern texts copied into a
// zero-filled buffer three units longer, every "|" turned into a NUL, so each text ends in a
// NUL and the list ends in two.
std::wstring BuildFilterBuffer(std::u16string_view filter);

// The path the dialog left in its buffer: empty unless the dialog accepted a file and the
// buffer holds a NUL-terminated text. A path too long for the buffer makes the dialog fail,
// so it comes back empty, as a cancel does.
std::u16string TakeChosenPath(bool accepted, const wchar_t* buffer, std::size_t units);

// The dialog of several files (OFN_ALLOWMULTISELECT with OFN_EXPLORER) leaves one path, or the
// folder and then each file's name in it, each text ending in a NUL and the list in two; its
// buffer holds kDialogSelectionUnits. The paths, empty unless the dialog accepted and the
// list ends within the buffer.
inline constexpr std::size_t kDialogSelectionUnits = 65536;
std::vector<std::u16string> TakeChosenPaths(bool accepted, const wchar_t* buffer,
                                            std::size_t units);

}  // namespace hartmann::platform
