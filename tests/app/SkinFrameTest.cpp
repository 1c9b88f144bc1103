/*
 * Drives the skin chooser frame of the main window and checks its effects: preset images, colour
 * swatches, reset, custom pictures, the ini writer and the observer that passes skin changes on.
 * The fixture starts the main window, hides the overlay so the background shows through, and
 * presses controls by calling Notify with hand-built "click" messages, with no mouse input.
 * Results are read from the root control's background, the exact text of main.ini and pixels of
 * the window rendered to a PNG. Pictures are written with cairo, or as a bare header claiming a
 * size, so the size limits can be reached without building a large picture.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/IniFile.h"
#include "app/SkinFrame.h"
#include "app/SkinImage.h"
#include "platform/FileDialog.h"
#include "support/MainWndFixture.h"
#include "ui/CairoPainter.h"

using namespace dravik;
using dravik::test::MainWndFixture;
using dravik::test::TempDir;

namespace {

std::string ReadText(const std::filesystem::path& p) {
    // Binary mode keeps the "\r\n" line ends, so the ini text can be compared byte for byte.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A solid PNG of the given size and colour.
void WritePng(const std::filesystem::path& file, int w, int h, uint32_t rgb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    // Each channel is taken from one byte of rgb and scaled to 0..1; for 0xD02020, red is 0xD0/255
    // and green and blue are 0x20/255.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
}

// A PNG signature and header claiming w x h pixels, and nothing else.
void WritePngHeaderOnly(const std::filesystem::path& file, uint32_t w, uint32_t h) {
    // Bytes 0–7 are the PNG signature and bytes 8–15 the IHDR chunk length (13) and type; the 33
    // bytes end after the 13 header fields and 4 checksum bytes, which stay zero here.
    unsigned char b[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (int i = 0; i < 4; ++i) {
        // Width and height are stored big-endian; 20000 is 0x00004E20, giving the bytes 0, 0,
        // 0x4E, 0x20.
        b[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
        b[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
    }
    // Bit depth 8 and colour type 6 (RGBA) in the PNG header fields.
    b[24] = 8;
    b[25] = 6;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<char*>(b), sizeof b);
}

struct Pixel {
    int r, g, b;
};

Pixel PixelOf(const std::filesystem::path& png, double fx, double fy) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << png;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Fractions are scaled by the picture's size and truncated, so 0.03 of a width of 800 is
    // column 24; the same fractions can therefore be compared between pictures of different sizes.
    const int x = static_cast<int>(fx * w), y = static_cast<int>(fy * h);
    cairo_surface_flush(s);
    // cairo image data has to be flushed before it is read directly; each pixel is one
    // native-endian 32-bit word, found through the row stride, with red in bits 16–23.
    const uint32_t v = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                         y * cairo_image_surface_get_stride(s))[x];
    cairo_surface_destroy(s);
    return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

bool Near(Pixel a, Pixel b, int tolerance) {
    // Each channel may differ by at most tolerance, inclusive; a tolerance of 0 demands an exact
    // match.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class SkinFrameTest : public MainWndFixture {
  protected:
    void SetUp() override {
        MainWndFixture::SetUp();
        Start();
        // No overlay over the pages: the background shows where no page draws.
        if (auto* overlay = wnd->GetPaintManager().FindControl("No_device_Link"))
            overlay->SetVisible(false);
        root = wnd->GetPaintManager().FindControl("root");
        ini = home / "data/Dravik/main.ini";
    }
    void TearDown() override {
        // Any frame still open is destroyed so that the next test starts with no frame.
        if (ui::HWND f = CSkinFrame::OpenFrame())
            ui::WindowFromHandle(f)->DestroyWindow();
        MainWndFixture::TearDown();
    }
    void ClickMain(const std::string& name) {
        ui::TNotifyUI msg;
        msg.sType = "click";
        msg.pSender = wnd->GetPaintManager().FindControl(name);
        ASSERT_NE(msg.pSender, nullptr) << name;
        wnd->Notify(msg);
    }
    CSkinFrame* Frame() {
        return dynamic_cast<CSkinFrame*>(ui::WindowFromHandle(CSkinFrame::OpenFrame()));
    }
    // Clicks a control of the frame; "A/B" is B inside A.
    void ClickFrame(const std::string& path) {
        CSkinFrame* frame = Frame();
        ASSERT_NE(frame, nullptr);
        ui::CControlUI* c = nullptr;
        // Only the first slash splits the path; the inner name is then searched for inside the
        // outer control, because several presets contain a control of the same inner name.
        const size_t slash = path.find('/');
        if (slash == std::string::npos) {
            c = frame->GetPaintManager().FindControl(path);
        } else if (auto* box = frame->GetPaintManager().FindControl(path.substr(0, slash))) {
            const std::string inner = path.substr(slash + 1);
            c = box->FindFirst([&](ui::CControlUI* x) { return x->GetName() == inner; });
        }
        ASSERT_NE(c, nullptr) << path;
        ui::TNotifyUI msg;
        msg.sType = "click";
        msg.pSender = c;
        frame->Notify(msg);
    }
    // The main window's pixel at a point of its client area given as fractions.
    Pixel Screen(double fx, double fy) {
        const auto png = home / "main.png";
        // The layout is forced before rendering so that the picture shows a background change made
        // just before.
        wnd->GetPaintManager().NeedUpdate();
        wnd->GetPaintManager().LayoutIfNeeded();
        EXPECT_TRUE(ui::RenderToPng(wnd->GetPaintManager(), png));
        return PixelOf(png, fx, fy);
    }
    // Runs the custom-image choice; a message box it shows is answered (closed) and counted.
    int ChooseCustom(std::optional<std::string> answer) {
        // A null answer plays the part of cancelling the dialog. The posted task closes and counts
        // every window of class "MsgWnd" it finds, and Pump(20) lets queued work run before the
        // count is returned.
        platform::QueueFileDialogAnswer(std::move(answer));
        int boxes = 0;
        ui::PostTask([&boxes] {
            for (ui::CWindowWnd* w : ui::WindowsInZOrder())
                if (w->GetWindowClassName() == "MsgWnd") {
                    ++boxes;
                    w->Close(0);
                }
        });
        ClickFrame("skin_Custom");
        Pump(20);
        return boxes;
    }

    ui::CControlUI* root = nullptr;
    std::filesystem::path ini;
};

TEST_F(SkinFrameTest, PresetImageIsPublishedPaintedAndKept) {
    ClickMain("skinbtn");
    const ui::HWND first = CSkinFrame::OpenFrame();
    ASSERT_NE(first, 0u);
    // A second click on the button must reuse the open frame, so the handle stays the same.
    ClickMain("skinbtn");  // at most one frame
    EXPECT_EQ(CSkinFrame::OpenFrame(), first);

    ClickFrame("skin_preset_2/skin_image_btn");
    EXPECT_EQ(root->GetBkImage(), "skin/dusk.png");
    EXPECT_EQ(root->GetBkColor(), 0u);
    // Choosing a preset writes the section with FLAGS=1 and the image path relative to the skin
    // folder.
    EXPECT_EQ(ReadText(ini), "[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=skin/dusk.png\r\n");
    // The window shows the picture: its pixel where no page draws is the image's pixel there.
    const Pixel shown = Screen(0.03, 0.9);
    // The expected pixel is read from the preset file at the same fractions; a tolerance of 10
    // allows for the picture being scaled to the window.
    const Pixel drawn =
        PixelOf(std::filesystem::path(DRAVIK_SKIN_DIR) / "skin/dusk.png", 0.03, 0.9);
    EXPECT_TRUE(Near(shown, drawn, 10)) << shown.r << "," << shown.g << "," << shown.b << " vs "
                                        << drawn.r << "," << drawn.g << "," << drawn.b;

    ClickFrame("skin_preset_1/skin_image_btn");
    EXPECT_EQ(root->GetBkImage(), "skin/aurora.png");
    EXPECT_EQ(ReadText(ini), "[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=skin/aurora.png\r\n");
}

TEST_F(SkinFrameTest, ColourIsNotKeptAndResetRestoresTheDefault) {
    std::filesystem::create_directories(ini.parent_path());
    // The other section and an existing image setting are written first, so the test can show that
    // a colour leaves the file untouched and that reset keeps the other section.
    std::ofstream(ini) << "[OTHER]\r\nA=1\r\n[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=skin/ember.png\r\n";
    ClickMain("skinbtn");
    ClickFrame("skin_color");
    auto* tab = dynamic_cast<ui::CTabLayoutUI*>(Frame()->GetPaintManager().FindControl("skin_tab"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetCurSel(), 1);
    ClickFrame("skin_swatch_2/skin_color_btn");
    // The colour is stored with alpha 0xFF in front of red 0x14, green 0x25 and blue 0x3D, the
    // values the pixel check expects.
    EXPECT_EQ(root->GetBkColor(), 0xFF14253Du);
    EXPECT_EQ(root->GetBkImage(), "");
    const Pixel coloured = Screen(0.03, 0.9);
    EXPECT_TRUE(Near(coloured, {0x14, 0x25, 0x3D}, 1));
    EXPECT_EQ(ReadText(ini),
              "[OTHER]\r\nA=1\r\n[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=skin/ember.png\r\n");

    ClickFrame("skin_reset");
    EXPECT_EQ(root->GetBkColor(), 0u);
    EXPECT_EQ(root->GetBkImage(), kDefaultBackground);
    EXPECT_FALSE(Near(Screen(0.03, 0.9), coloured, 1));
    // Reset writes FLAGS=0 and the default background path, rewriting only the keys of its own
    // section.
    EXPECT_EQ(ReadText(ini),
              "[OTHER]\r\nA=1\r\n[SKINIMAGE]\r\nFLAGS=0\r\nIMAGE=common/background.png\r\n");
}

TEST_F(SkinFrameTest, CustomImageGoodBadHugeNotAFileAndCancel) {
    TempDir files;
    WritePng(files / "red.png", 64, 40, 0xD02020);
    std::ofstream(files / "notes.png") << "this is text, not a picture";
    // The header claims 20000 by 20000 pixels, which is over the size limit, while the file itself
    // has only 33 bytes.
    WritePngHeaderOnly(files / "huge.png", 20000, 20000);
    std::filesystem::create_directories(files / "folder.png");
    ClickMain("skinbtn");
    // Preset 3 sets skin/carbon.png, the image every refused case below must leave in place.
    ClickFrame("skin_preset_3/skin_image_btn");
    const std::string before = ReadText(ini);

    // boxes is the number of message boxes the choice is expected to show: none when cancelling,
    // one for each refused file.
    struct Case {
        const char* what;
        std::optional<std::string> answer;
        int boxes;
    } refused[] = {
        {"cancel", std::nullopt, 0},
        {"not a picture", (files / "notes.png").string(), 1},
        {"huge", (files / "huge.png").string(), 1},
        {"a folder", (files / "folder.png").string(), 1},
        {"missing", (files / "gone.png").string(), 1},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(ChooseCustom(c.answer), c.boxes) << c.what;
        EXPECT_EQ(root->GetBkImage(), "skin/carbon.png") << c.what;  // the old one stays
    }

    EXPECT_EQ(ChooseCustom((files / "red.png").string()), 0);
    // The image string for a custom picture is the path of the program's own copy under its data
    // folder.
    const std::filesystem::path copy = root->GetBkImage();
    EXPECT_EQ(copy.parent_path(), home / "data/Dravik/skin");
    EXPECT_TRUE(Near(PixelOf(copy, 0.5, 0.5), {0xD0, 0x20, 0x20}, 0));
    // The window draws the program's own copy: the chosen file may change or go afterwards.
    std::filesystem::remove(files / "red.png");
    EXPECT_TRUE(Near(Screen(0.03, 0.9), {0xD0, 0x20, 0x20}, 2));
    EXPECT_EQ(ReadText(ini), before);  // a custom picture is not written to main.ini
}

TEST_F(SkinFrameTest, FrameClosedWhileItsHandlerRunsIsDeletedAfterwards) {
    TempDir files;
    std::ofstream(files / "notes.png") << "text";
    ClickMain("skinbtn");
    CSkinFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    platform::QueueFileDialogAnswer((files / "notes.png").string());
    ui::PostTask([frame] {
        // While the message box runs on the frame's handler stack, the frame goes.
        frame->DestroyWindow();
        for (ui::CWindowWnd* w : ui::WindowsInZOrder())
            if (w->GetWindowClassName() == "MsgWnd")
                w->Close(0);
    });
    // The click handler is still running when the task destroys the frame's window, so the frame
    // object can be deleted only after the handler returns.
    ClickFrame("skin_Custom");  // returns into a frame whose window is gone; then it is deleted
    EXPECT_EQ(CSkinFrame::OpenFrame(), 0u);
    ClickMain("skinbtn");  // a new frame can open
    EXPECT_NE(CSkinFrame::OpenFrame(), 0u);
}

TEST(SkinImageTest, RegularFilesOnlyWithinTheLimits) {
    TempDir dir;
    WritePng(dir / "ok.png", 32, 20, 0x102030);
    WritePngHeaderOnly(dir / "wide.png", kMaxCustomImageSide + 1, 10);
    WritePngHeaderOnly(dir / "cut.png", 100, 100);  // a header and no picture
    // resize_file makes a file one byte over the byte limit without writing its contents.
    std::ofstream(dir / "big.png").close();
    std::filesystem::resize_file(dir / "big.png", kMaxCustomImageBytes + 1);
    // A named pipe looks like a file by name, yet opening it for reading could wait for a writer.
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "dir.png");
    struct Case {
        const char* file;
        bool ok;
        const char* error;
    } cases[] = {
        {"ok.png", true, ""},
        {"wide.png", false, "skin_custom_too_big"},
        {"big.png", false, "skin_custom_too_big"},
        {"cut.png", false, "skin_custom_bad_image"},
        {"pipe.png", false, "skin_custom_not_file"},  // must not block waiting for a writer
        {"dir.png", false, "skin_custom_not_file"},
        {"missing.png", false, "skin_custom_not_file"},
    };
    for (const auto& c : cases) {
        // Each case copies into the same "copies" folder; only the accepted picture's copy is
        // checked, by its centre pixel.
        const CustomImage r = PrepareCustomImage(dir / c.file, dir / "copies");
        EXPECT_EQ(r.ok, c.ok) << c.file;
        EXPECT_EQ(r.errorKey, c.error) << c.file;
        if (r.ok) {
            EXPECT_TRUE(Near(PixelOf(r.copy, 0.5, 0.5), {0x10, 0x20, 0x30}, 0));
        }
    }
}

TEST(SkinImageTest, PathsBecomeImageStringsOnlyWhenTheyCanBeQuoted) {
    struct Case {
        const char* path;
        std::optional<std::string> image;
    } cases[] = {
        {"/home/a/b.png", "/home/a/b.png"},
        {"/home/a=b/c.png", "file='/home/a=b/c.png'"},
        {"/home/a='b/c.png", "file=\"/home/a='b/c.png\""},
        {"/x='\"/c.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageStringForPath(c.path), c.image) << c.path;
}

TEST(IniFileTest, ValuesChangeInPlaceAndTheRestIsKept) {
    // Section and key names are matched regardless of case, and spaces around "=" are not part of
    // the key or value.
    IniFile ini = IniFile::Parse("; skin\r\n[skinimage]\r\nflags = 1\r\n\r\n[Other]\r\nX=2\r\n");
    EXPECT_EQ(ini.Get("SKINIMAGE", "FLAGS"), "1");
    ini.Set("SKINIMAGE", "FLAGS", "0");
    ini.Set("SKINIMAGE", "IMAGE", "a\r\nb.png");  // one value stays one line
    ini.Set("New", "K", "v");
    // Set replaces a key's line in place, written in the case given and without the spaces; a new
    // key goes at the end of its section, a new section at the end of the text, and the CR and LF
    // inside a value each become a space.
    EXPECT_EQ(ini.Text(),
              "; skin\r\n[skinimage]\r\nFLAGS=0\r\nIMAGE=a  b.png\r\n\r\n[Other]\r\nX=2\r\n"
              "[New]\r\nK=v\r\n");
    EXPECT_EQ(ini.Get("other", "x"), "2");
    EXPECT_FALSE(ini.Get("Other", "FLAGS"));
}

TEST(SkinObserverTest, ReceiversHearInOrderAndLeaveWhenGone) {
    SkinObserver observer;
    std::vector<std::string> heard;
    struct Recorder : SkinReceiver {
        Recorder(std::vector<std::string>& log, std::string name) : log(log), name(name) {}
        int OnPublish(SkinChangedParam p) override {
            log.push_back(name + ":" + p.bkImage);
            return 1;
        }
        std::vector<std::string>& log;
        std::string name;
    };
    Recorder a(heard, "a");
    {
        Recorder b(heard, "b");
        observer.AttachReceiver(&b);
        observer.AttachReceiver(&a);
        // A null receiver is not added, so the count below is 2.
        observer.AttachReceiver(nullptr);
        observer.Publish({false, 0, "x.png"});
        EXPECT_EQ(observer.ReceiverCount(), 2u);
    }
    // A receiver that is destroyed leaves the observer on its own, so a later Publish does not
    // reach it.
    EXPECT_EQ(observer.ReceiverCount(), 1u);  // b left when it went
    observer.Publish({false, 0, "y.png"});
    // Receivers are called in the order they were attached.
    EXPECT_EQ(heard, (std::vector<std::string>{"b:x.png", "a:x.png", "a:y.png"}));
    observer.DetachReceiver(&a);
    EXPECT_EQ(observer.ReceiverCount(), 0u);
}

}  // namespace
