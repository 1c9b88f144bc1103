// The device pictures of the real skin and the page layouts agree: every key button sits on the
// drawn device and every LED button on a drawn lit zone, at 96 and at 144 DPI.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <regex>

#include "ui/CairoPainter.h"
#include "ui/Control.h"
#include "ui/ImageString.h"

using namespace dravik;
using namespace dravik::ui;

namespace {

// Every layout and image path in both tests is resolved against this skin root.
const std::filesystem::path kSkin = DRAVIK_SKIN_DIR;

struct Rgba {
    int r, g, b, a;
};

// The flush makes pending cairo drawing reach the pixel data before it is read. ARGB32 keeps each
// pixel as one native-endian 32-bit word, so the shifts pick the channels on any byte order. The
// channels are premultiplied, so they match plain colours only where alpha is 255. x and y must
// lie inside the surface.
Rgba PixelAt(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    uint32_t p = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                    y * cairo_image_surface_get_stride(s) + x * 4);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), int(p >> 24)};
}

// Alpha is ignored, and each channel may differ by up to tolerance. Against 0x3A3F49 (58,63,73)
// with tolerance 10, the pixel (66,63,73) passes and (70,63,73) fails.
bool Near(Rgba p, uint32_t rgb, int tolerance) {
    return std::abs(p.r - int((rgb >> 16) & 0xFF)) <= tolerance &&
           std::abs(p.g - int((rgb >> 8) & 0xFF)) <= tolerance &&
           std::abs(p.b - int(rgb & 0xFF)) <= tolerance;
}

}  // namespace

// For each page, the panel is found by name anywhere in its layout, and the panel's background
// must be an SVG. Then each DeviceKeyButton's centre is checked against the drawn picture.
TEST(DevicePicture, KeyAndLedButtonsSitOnTheDrawnParts) {
    const struct {
        const char* layout;
        const char* panel;
        int buttons;  // how many the panel must hold
    } pages[] = {
        {"XML/DeviceXml/mousedevice.xml", "mouse_device_key_light", 26},
        {"XML/DeviceXml/mousedevice.xml", "mouse_preview_panel", 15},
        {"XML/DeviceXml/keyboarddevice.xml", "device_key_light", 208},
        {"XML/DeviceXml/mousepaddevice.xml", "mousepad_device_light", 15},
        {"XML/DeviceXml/hs6533device.xml", "hs6533_device_light", 13},
    };
    for (const auto& page : pages) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kSkin / page.layout).c_str())) << page.layout;
        pugi::xml_node panel = doc.find_node([&](pugi::xml_node n) {
            return n.attribute("name").value() == std::string(page.panel);
        });
        ASSERT_TRUE(panel) << page.panel;
        auto picture = ParseImageString(panel.attribute("bkimage").value());
        ASSERT_TRUE(picture && picture->file.ends_with(".svg")) << page.panel;
        // The file is made absolute under the skin root, and dest keeps the layout's own units, as
        // the button positions do until the test scales them.
        const std::string image = "file='" + (kSkin / picture->file).string() + "' dest='" +
                                  std::to_string(picture->dest->left) + "," +
                                  std::to_string(picture->dest->top) + "," +
                                  std::to_string(picture->dest->right) + "," +
                                  std::to_string(picture->dest->bottom) + "'";
        // A scale of 1.5 stands for 144 DPI: the surface grows from 440x560 to 660x840. A button
        // at pos 10,20,30,40 is then tested at (30,45).
        for (double scale : {1.0, 1.5}) {
            const int w = static_cast<int>(std::lround(440 * scale));
            const int h = static_cast<int>(std::lround(560 * scale));
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(s);
            CairoPainter painter(cr, scale);
            ASSERT_TRUE(painter.DrawImage({0, 0, w, h}, image)) << image;
            int buttons = 0;
            // Only direct DeviceKeyButton children of the panel are counted and checked.
            for (pugi::xml_node b : panel.children("DeviceKeyButton")) {
                ++buttons;
                const std::string name = b.attribute("name").value();
                Rect pos = ParseRect(b.attribute("pos").value());
                int cx = static_cast<int>(std::lround((pos.left + pos.right) / 2.0 * scale));
                int cy = static_cast<int>(std::lround((pos.top + pos.bottom) / 2.0 * scale));
                // The bounds are checked first, since PixelAt does no checking of its own.
                ASSERT_TRUE(cx >= 0 && cy >= 0 && cx < w && cy < h) << page.panel << " " << name;
                Rgba p = PixelAt(s, cx, cy);
                // The new surface starts fully transparent, so alpha 255 means the picture covered
                // this point.
                EXPECT_EQ(p.a, 255)
                    << page.panel << " " << name << " is off the picture at " << scale;
                if (name.starts_with("light_")) {
                    // A lit zone: the light strip's groove or an LED well in it.
                    EXPECT_TRUE(Near(p, 0x3A3F49, 10) || Near(p, 0x4A505C, 10))
                        << page.panel << " " << name << " is not on a lit zone at " << scale << ": "
                        << p.r << "," << p.g << "," << p.b;
                    // A light button must also name the image it shows when lit.
                    EXPECT_FALSE(b.attribute("lightimage").empty()) << name;
                }
            }
            // The count catches buttons that were dropped or moved out of the panel.
            EXPECT_EQ(buttons, page.buttons) << page.panel;
            cairo_destroy(cr);
            cairo_surface_destroy(s);
        }
    }
}

TEST(DevicePicture, EveryImageTheSkinAndTheCodeNameLoads) {
    // Images named by the layouts (file='…' inside image strings, or a bare file name).
    std::vector<std::string> files;
    // quoted takes the file from image strings, and bare takes an attribute that is only a file
    // name. For image="file='a.png' dest='…'", bare fails on the '=' inside and quoted yields
    // a.png.
    const std::regex quoted(R"(file='([^']+)')"),
        bare(R"((?:bkimage|image)="([^"=]+\.(?:png|svg))\")");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSkin)) {
        if (entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (const std::regex* re : {&quoted, &bare})
            for (auto it = std::sregex_iterator(text.begin(), text.end(), *re);
                 it != std::sregex_iterator(); ++it)
                files.push_back((*it)[1]);
    }
    // A floor on the count, so that regexes matching nothing cannot pass the test empty.
    EXPECT_GT(files.size(), 20u);
    // Images the code puts together: the device tab sets and the power panel's pictures.
    for (const char* set : {"kb", "ms", "hard_mp", "soft_mp", "hd", "hub", "unknow"})
        for (const char* ending : {"normal", "selected", "synchro_normal", "synchro_selected"})
            files.push_back(std::string("common/device_ico/") + set + "_device_" + ending + ".svg");
    for (const char* power : {"powered", "powering", "power", "wireless", "Phone_type_no_device",
                              "Phone_type_iphone", "Phone_type_samsung", "Phone_type_other"})
        files.push_back(std::string("power/") + power + ".svg");
    // Each failing file is reported by its skin-relative name.
    for (const std::string& file : files)
        EXPECT_TRUE(ImageFileSize((kSkin / file).string())) << file;
}
