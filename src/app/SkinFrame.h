#pragma once
// CSkinFrame: the small drop-down under the main window's skin button for the window's
// background: preset images, preset colours, the default image and a custom image file. A choice
// is published through the process-wide skin observer; image choices are kept in "main.ini".
// CSkinReceiver applies a published choice to a window's "root" control.
#include <filesystem>
#include <string>

#include "app/SkinObserver.h"
#include "ui/WindowImplBase.h"

namespace dravik {

inline constexpr const char* kDefaultBackground = "common/background.png";
inline constexpr const char* kSkinIniSection = "SKINIMAGE";

// $XDG_DATA_HOME/Dravik/main.ini.
std::filesystem::path SkinIniFile();
// Writes "FLAGS" and "IMAGE" of section "SKINIMAGE" (the rest of the file is kept).
bool WriteSkinChoice(const std::filesystem::path& ini, int flags, const std::string& image);

class CSkinReceiver : public SkinReceiver {
  public:
    explicit CSkinReceiver(ui::CPaintManagerUI& manager) : manager_(manager) {}
    // Colour: the root's background colour, no image; image: no colour, the image. Returns 1.
    int OnPublish(SkinChangedParam param) override;

  private:
    ui::CPaintManagerUI& manager_;
};

class CSkinFrame : public ui::WindowImplBase {
  public:
    // Opens the frame under anchor (a control of owner's window) unless one is open; the frame
    // then lives on its own and deletes itself when its window is gone.
    static void Open(ui::HWND owner, ui::CControlUI* anchor, int dpi);
    // The open frame's window, 0 when none.
    static ui::HWND OpenFrame();

    std::string GetWindowClassName() const override { return "UISkinFrame"; }
    std::string GetSkinFile() override { return "skin.xml"; }
    bool ClosesOnOutsideClick() const override { return true; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    int64_t HandleCustomMessage(uint32_t msg, uint64_t wParam, int64_t lParam,
                                bool& handled) override;
    void OnFinalMessage(ui::HWND) override;

  private:
    CSkinFrame(ui::HWND owner, ui::CControlUI* anchor) : owner_(owner), anchor_(anchor) {}
    void Place();
    void ShowPage(int page);
    void OnClickControl(ui::CControlUI* sender);
    void ChooseCustomImage();
    void TellFailure(const std::string& key);

    ui::HWND owner_;
    ui::CControlUI* anchor_;
    // Handlers running on the stack (a file dialog or message box may run a nested loop); the
    // frame is deleted only once they have returned.
    int handlerDepth_ = 0;
    bool deletePending_ = false;
};

}  // namespace dravik
