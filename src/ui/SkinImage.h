#pragma once
// The skin's image files as cairo surfaces: PNG decoded once, SVG rasterised with librsvg at the
// pixel size a window needs (one raster per file and size, kept for the next paint). A file that
// is missing or cannot be decoded is traced once and stays failed for the run.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace dravik::ui {

// True when the file name ends in ".svg" (any case).
bool IsSvgFile(const std::string& file);

// The image's own size: pixels for a PNG, 96-DPI units for an SVG (its width and height, or its
// view box). nullopt when the file cannot be loaded.
std::optional<Size> SkinImageSize(const std::string& file);

// The pixels to paint: a PNG as decoded (width and height are ignored), an SVG rasterised to
// width x height pixels. Owned by the cache; nullptr when the file cannot be loaded.
cairo_surface_t* SkinImagePixels(const std::string& file, int width = 0, int height = 0);

// How many SVG rasters were made since the start (the cache's effect is visible to tests).
size_t SvgRasterCount();

// Every image file that failed to load since the start (or since ClearSkinImageCache), resolved
// paths, in the order they failed.
std::vector<std::string> FailedSkinImages();

// Forgets every decoded image and raster (tests; a skin that was rewritten on disk).
void ClearSkinImageCache();

}  // namespace dravik::ui
