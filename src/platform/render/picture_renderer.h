#pragma once

#include <string>
#include <string_view>

#include "platform/picture_render.h"

namespace hartmann::platform {

// What the renderer module gives the program: librsvg and cairo stay in the module, which
// the program loads only when a picture is to be PNG or PDF.
struct PictureRenderer {
  // The picture's bytes; false with the renderer's own words (UTF-8) when it fails.
  bool (*render)(std::string_view svg, PictureFormat format, std::string& bytes,
                 std::string& reason);
};

// The module's one entry, looked up by this name.
inline constexpr char kPictureRendererEntry[] = "hartmann_fit_picture_renderer";
using PictureRendererEntry = const PictureRenderer* (*)();

}  // namespace hartmann::platform
