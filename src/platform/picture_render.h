#pragma once

#include <string>
#include <string_view>

namespace hartmann::platform {

enum class PictureFormat { kPng, kPdf };

// Whether this system can turn the program's SVG pictures into PNG and PDF; when it cannot,
// false with the reason in German. On Linux the renderer is librsvg with cairo, in a module
// loaded on first use, so that the program runs without them.
bool CanRenderPictures(std::u16string& reason);

// The SVG document as a PNG of its own size in pixels, or as a PDF of one page of its size
// (a pixel is 1/96 inch). False, with the reason, when it cannot be rendered.
bool RenderSvg(std::string_view svg, PictureFormat format, std::string& bytes,
               std::u16string& reason);

}  // namespace hartmann::platform
