/*
 * Finds the application's SVG icon and renders it into a pixel buffer for window icons.
 * AppIconFile tries the icon path under the program's folder and then under that folder's parent,
 * and returns an empty path when neither is a regular file. AppIconPixels loads that file with
 * librsvg, draws it onto a cairo ARGB32 surface of the requested square size, and converts each
 * pixel from premultiplied to straight alpha.
 */
#include "ui/AppIdentity.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

#include "platform/Folders.h"
#include "platform/Trace.h"

namespace dravik::ui {

std::filesystem::path AppIconFile() {
    const std::filesystem::path relative = std::filesystem::path("icons") / "hicolor" / "scalable" /
                                           "apps" / (std::string(kAppId) + ".svg");
    const std::filesystem::path folder = platform::ProgramFolder();
    std::error_code ec;
    // The error_code overload keeps is_regular_file from throwing, for example on an unreadable
    // folder; such a candidate is simply skipped.
    for (const auto& candidate : {folder / relative, folder.parent_path() / relative})
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    return {};
}

std::vector<uint32_t> AppIconPixels(int size) {
    const std::filesystem::path file = AppIconFile();
    if (file.empty() || size <= 0)
        return {};
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
    if (!handle) {
        platform::Trace("application icon %s not read: %s", file.c_str(),
                        error ? error->message : "?");
        if (error)
            g_error_free(error);
        return {};
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // The viewport covers the whole surface, so the document is fitted into size by size pixels.
    const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    std::vector<uint32_t> pixels;
    if (drawn) {
        // Flushing first makes all pending drawing reach the surface's memory before it is read.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        pixels.reserve(static_cast<size_t>(size) * static_cast<size_t>(size));
        for (int y = 0; y < size; ++y) {
            // Rows lie stride bytes apart, which may exceed 4*size, so each row's start is
            // computed separately.
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < size; ++x) {
                // cairo keeps colours premultiplied by alpha; the desktop wants them straight.
                const uint32_t p = row[x], a = p >> 24;
                // This is a rounded division. A premultiplied channel of 64 at alpha 128 becomes
                // (64*255+64)/128 = 128. Fully transparent pixels get 0 in every channel.
                auto straight = [a](uint32_t c) { return a ? (c * 255 + a / 2) / a : 0; };
                pixels.push_back(a << 24 | straight((p >> 16) & 0xFF) << 16 |
                                 straight((p >> 8) & 0xFF) << 8 | straight(p & 0xFF));
            }
        }
    } else {
        platform::Trace("application icon %s not drawn: %s", file.c_str(),
                        error ? error->message : "?");
        if (error)
            g_error_free(error);
    }
    cairo_surface_destroy(surface);
    return pixels;
}

}  // namespace dravik::ui
