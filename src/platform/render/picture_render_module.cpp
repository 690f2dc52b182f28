// PNG and PDF through the renderer module hartmann-fit-render.so (librsvg with cairo), loaded
// on first use: the program starts without librsvg and cairo and runs without them; only a
// PNG or PDF picture needs them.
#include <string>

#include "platform/picture_render.h"
#include "platform/posix/program_module.h"
#include "platform/render/picture_renderer.h"
#include "text/utf8.h"

namespace hartmann::platform {
namespace {

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string text;
  DecodeUtf8(bytes, text);
  return text;
}

struct Loaded {
  const PictureRenderer* renderer = nullptr;
  std::u16string reason;
};

// The module stands beside the program in the build folder and in lib/hartmann-fit/ of an
// installed program. A module that is there but does not load (librsvg or cairo missing)
// says why.
Loaded LoadRenderer() {
  Loaded loaded;
  const ProgramModule module = LoadProgramModule(
      "hartmann-fit-render.so", HARTMANN_FIT_RENDER_MODULE_FROM_PROGRAM, kPictureRendererEntry);
  if (module.entry != nullptr) {
    loaded.renderer = reinterpret_cast<PictureRendererEntry>(module.entry)();
    return loaded;
  }
  loaded.reason = module.why.empty()
                      ? u"das Modul hartmann-fit-render.so mit librsvg und cairo fehlt"
                      : u"das Modul hartmann-fit-render.so lädt nicht: " + FromUtf8(module.why);
  return loaded;
}

const Loaded& Renderer() {
  static const Loaded loaded = LoadRenderer();
  return loaded;
}

}  // namespace

bool CanRenderPictures(std::u16string& reason) {
  reason = Renderer().reason;
  return Renderer().renderer != nullptr;
}

bool RenderSvg(std::string_view svg, PictureFormat format, std::string& bytes,
               std::u16string& reason) {
  if (!CanRenderPictures(reason)) return false;
  std::string why;
  if (Renderer().renderer->render(svg, format, bytes, why)) return true;
  reason = u"librsvg und cairo können das Bild nicht schreiben: " + FromUtf8(why);
  return false;
}

}  // namespace hartmann::platform
