// PNG and PDF through the renderer module hartmann-fit-render.so (librsvg with cairo), loaded
// on first use: the program starts without librsvg and cairo and runs without them; only a
// PNG or PDF picture needs them.
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "platform/picture_render.h"
#include "platform/render/picture_renderer.h"
#include "text/utf8.h"

namespace hartmann::platform {
namespace {

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string text;
  DecodeUtf8(bytes, text);
  return text;
}

// The folder of the running program, from the system's own link to it (never from the
// environment or the current folder); empty when it cannot be told.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
  if (size <= 0 || static_cast<std::size_t>(size) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(size));
  return path.substr(0, path.rfind('/') + 1);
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
  const std::string folder = ProgramFolder();
  std::string why;
  if (!folder.empty()) {
    for (const char* place : {"hartmann-fit-render.so", HARTMANN_FIT_RENDER_MODULE_FROM_PROGRAM}) {
      const std::string module = folder + place;
      if (access(module.c_str(), F_OK) != 0) continue;
      void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : module;
        continue;
      }
      if (auto entry =
              reinterpret_cast<PictureRendererEntry>(dlsym(handle, kPictureRendererEntry))) {
        loaded.renderer = entry();
        return loaded;
      }
      const char* error = dlerror();
      why = error != nullptr ? error : module;
      dlclose(handle);
    }
  }
  loaded.reason = why.empty() ? u"das Modul hartmann-fit-render.so mit librsvg und cairo fehlt"
                              : u"das Modul hartmann-fit-render.so lädt nicht: " + FromUtf8(why);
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
