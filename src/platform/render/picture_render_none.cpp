// Where no renderer was built in (Windows, a build without librsvg and cairo): SVG only.
#include "platform/picture_render.h"

namespace hartmann::platform {

bool CanRenderPictures(std::u16string& reason) {
#ifdef _WIN32
  reason = u"unter Windows schreibt hartmann-fit die Bilder nur als SVG";
#else
  reason = u"dieses hartmann-fit ist ohne librsvg und cairo gebaut";
#endif
  return false;
}

bool RenderSvg(std::string_view, PictureFormat, std::string&, std::u16string& reason) {
  CanRenderPictures(reason);
  return false;
}

}  // namespace hartmann::platform
