/*
 * Loads skin images into one process-wide cache and hands out cairo surfaces for them. Every
 * public function takes the cache mutex, then Load finds or creates the entry for the resolved
 * path. A PNG entry gives back its one decoded surface. An SVG entry keeps its librsvg handle and
 * makes a raster for each requested size through Rasterise. A file that fails keeps a failed
 * entry, so it is neither retried nor traced again until ClearSkinImageCache.
 */
#include "ui/SkinImage.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/Trace.h"
#include "ui/ResourceManager.h"

namespace dravik::ui {
namespace {

// A window asks for a handful of sizes of one picture (its DPI, a stretched background); more
// than this and the oldest raster goes.
constexpr size_t kRastersPerFile = 8;

// One loaded file: png or svg is set on success, and neither is set when failed is true.
struct Entry {
    bool failed = false;
    cairo_surface_t* png = nullptr;
    RsvgHandle* svg = nullptr;
    double width = 0, height = 0;  // the SVG's size in 96-DPI units
    // Rasters of this SVG keyed by (width, height), oldest at the front; lookups do not reorder
    // them, so eviction drops the earliest made, not the least used.
    std::deque<std::pair<std::pair<int, int>, cairo_surface_t*>> rasters;
};

// The mutex m guards every other member; entries are keyed by resolved path, so two names for one
// file share an entry.
struct Cache {
    std::mutex m;
    std::map<std::string, Entry> entries;
    std::vector<std::string> failed;
    // Counts every raster Rasterise creates; ClearSkinImageCache does not reset it.
    size_t rasterCount = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Frees every cairo and GObject resource the entry holds, then resets it to an empty, not-failed
// Entry.
void Release(Entry& e) {
    if (e.png)
        cairo_surface_destroy(e.png);
    if (e.svg)
        g_object_unref(e.svg);
    for (auto& r : e.rasters)
        cairo_surface_destroy(r.second);
    e = Entry{};
}

// Only fills e on success; on failure e is left untouched and why holds the reason for the trace.
bool LoadSvg(const std::string& path, Entry& e, std::string& why) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        why = error ? error->message : "unreadable";
        if (error)
            g_error_free(error);
        return false;
    }
    // Fixes the unit so that SVG lengths in physical units turn into 96-DPI pixels.
    rsvg_handle_set_dpi(handle, 96.0);
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        // No absolute width and height: the view box gives the size.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr,
                                             &hasViewBox, &viewBox);
        if (hasViewBox) {
            w = viewBox.width;
            h = viewBox.height;
        }
    }
    // Also rejects a NaN or negative size, and a file with neither a usable size nor a view box.
    if (!(w > 0 && h > 0)) {
        g_object_unref(handle);
        why = "no size";
        return false;
    }
    e.svg = handle;
    e.width = w;
    e.height = h;
    return true;
}

// The cache entry of a file, loaded on first use; the lock is held by the caller.
Entry& Load(Cache& cache, const std::string& file) {
    std::string path = CResourceManager::GetInstance().ResolvePath(file).string();
    // A fresh empty entry is inserted before loading, so a failed load still leaves a failed entry
    // behind.
    auto [it, fresh] = cache.entries.try_emplace(path);
    Entry& e = it->second;
    if (!fresh)
        return e;
    std::string why;
    if (IsSvgFile(path)) {
        if (!LoadSvg(path, e, why))
            e.failed = true;
    } else {
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            e.png = s;
        } else {
            why = cairo_status_to_string(cairo_surface_status(s));
            cairo_surface_destroy(s);
            e.failed = true;
        }
    }
    // A path is pushed to failed once at most, because a second lookup returns at the !fresh
    // check.
    if (e.failed) {
        cache.failed.push_back(path);
        platform::Trace("skin image %s could not be loaded: %s", path.c_str(), why.c_str());
    }
    return e;
}

// The caller holds the lock and e is a loaded SVG; an existing raster of the same size is
// returned, otherwise a new one is drawn. Scaling example: a 32x32 document asked at 48x24 gets
// factors 1.5 and 0.75.
cairo_surface_t* Rasterise(Cache& cache, Entry& e, int width, int height) {
    for (auto& r : e.rasters)
        if (r.first == std::make_pair(width, height))
            return r.second;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    GError* error = nullptr;
    // The document is stretched to the raster; the skin asks for its own aspect ratio anyway.
    cairo_scale(cr, width / e.width, height / e.height);
    // The document is laid out at its own size, and the scale above maps that box onto the raster.
    RsvgRectangle viewport{0, 0, e.width, e.height};
    if (!rsvg_handle_render_document(e.svg, cr, &viewport, &error)) {
        platform::Trace("skin image could not be drawn at %dx%d: %s", width, height,
                        error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    ++cache.rasterCount;
    // A failed render is traced, yet its surface is still cached and returned. With eight rasters
    // stored, a ninth size destroys the front one first.
    if (e.rasters.size() >= kRastersPerFile) {
        cairo_surface_destroy(e.rasters.front().second);
        e.rasters.pop_front();
    }
    e.rasters.push_back({{width, height}, s});
    return s;
}

}  // namespace

// "icon.SVG" matches; a name shorter than four characters such as "svg" never does.
bool IsSvgFile(const std::string& file) {
    if (file.size() < 4)
        return false;
    std::string ext = file.substr(file.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

std::optional<Size> SkinImageSize(const std::string& file) {
    if (file.empty())
        return std::nullopt;
    Cache& cache = TheCache();
    std::lock_guard lock(cache.m);
    Entry& e = Load(cache, file);
    if (e.failed)
        return std::nullopt;
    if (e.png)
        return Size{cairo_image_surface_get_width(e.png), cairo_image_surface_get_height(e.png)};
    return Size{static_cast<int>(std::lround(e.width)), static_cast<int>(std::lround(e.height))};
}

cairo_surface_t* SkinImagePixels(const std::string& file, int width, int height) {
    if (file.empty())
        return nullptr;
    Cache& cache = TheCache();
    std::lock_guard lock(cache.m);
    Entry& e = Load(cache, file);
    if (e.failed)
        return nullptr;
    if (e.png)
        return e.png;
    // A zero or negative size means the intrinsic size: a 24.4 x 15.6 document is drawn at 24 x
    // 16.
    if (width <= 0 || height <= 0) {
        width = static_cast<int>(std::lround(e.width));
        height = static_cast<int>(std::lround(e.height));
    }
    // A raster is never larger than a screen needs; a bogus size must not exhaust memory.
    width = std::clamp(width, 1, 8192);
    // Example: a request of 10000 x 0 becomes 8192 x 1 after the clamps, when the width is
    // positive.
    height = std::clamp(height, 1, 8192);
    return Rasterise(cache, e, width, height);
}

size_t SvgRasterCount() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.m);
    return cache.rasterCount;
}

// Returns a copy, so the caller can read it without the lock.
std::vector<std::string> FailedSkinImages() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.m);
    return cache.failed;
}

// Surfaces returned earlier are destroyed here; a later call loads and traces every file again.
void ClearSkinImageCache() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.m);
    for (auto& [path, e] : cache.entries)
        Release(e);
    cache.entries.clear();
    cache.failed.clear();
}

}  // namespace dravik::ui
