// The renderer module: librsvg draws the SVG picture with cairo into a PNG or a PDF in
// memory. Built with hidden symbols; only the entry is seen.
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

#include "platform/render/picture_renderer.h"

namespace hartmann::platform {
namespace {

// cairo writes its streams through this, into the picture's bytes.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool Failed(cairo_status_t status, std::string& reason) {
  if (status == CAIRO_STATUS_SUCCESS) return false;
  reason = cairo_status_to_string(status);
  return true;
}

// Draws the document onto the surface at the given scale; false with the reason.
bool Draw(RsvgHandle* handle, cairo_surface_t* surface, double width, double height, double scale,
          std::string& reason) {
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  const RsvgRectangle viewport = {0.0, 0.0, width, height};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
  if (!drawn) reason = error != nullptr ? error->message : "librsvg kann das Bild nicht zeichnen";
  if (error != nullptr) g_error_free(error);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  return drawn && !Failed(status, reason);
}

bool Render(std::string_view svg, PictureFormat format, std::string& bytes, std::string& reason) {
  bytes.clear();
  GError* error = nullptr;
  // The picture is the program's own document; it refers to nothing outside itself.
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    reason = error != nullptr ? error->message : "librsvg liest das Bild nicht";
    if (error != nullptr) g_error_free(error);
    return false;
  }
  rsvg_handle_set_dpi(handle, 96.0);
  double width = 0.0;
  double height = 0.0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) == FALSE ||
      !(width >= 1.0 && height >= 1.0 && width <= 20000.0 && height <= 20000.0)) {
    reason = "das Bild hat keine Größe in Pixeln";
    g_object_unref(handle);
    return false;
  }
  bool ok = false;
  if (format == PictureFormat::kPng) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width)),
                                   static_cast<int>(std::ceil(height)));
    ok = !Failed(cairo_surface_status(surface), reason) &&
         Draw(handle, surface, width, height, 1.0, reason) &&
         !Failed(cairo_surface_write_to_png_stream(surface, Append, &bytes), reason);
    cairo_surface_destroy(surface);
  } else {
    // A PDF measures in points, 72 to the inch; the picture's pixels are 96 to the inch.
    const double scale = 72.0 / 96.0;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(Append, &bytes, width * scale, height * scale);
    ok = !Failed(cairo_surface_status(surface), reason) &&
         Draw(handle, surface, width, height, scale, reason);
    // The document is complete only once the surface is finished.
    cairo_surface_finish(surface);
    ok = ok && !Failed(cairo_surface_status(surface), reason);
    cairo_surface_destroy(surface);
  }
  g_object_unref(handle);
  if (!ok) bytes.clear();
  return ok;
}

const PictureRenderer kRenderer = {Render};

}  // namespace
}  // namespace hartmann::platform

extern "C" __attribute__((visibility("default"))) const hartmann::platform::PictureRenderer*
hartmann_fit_picture_renderer() {
  return &hartmann::platform::kRenderer;
}
