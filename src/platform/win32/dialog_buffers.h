#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

}  // namespace hartmann::platform
