// Key capture in the real main window: the key edit's focus starts it, and it ends when the focus
// leaves, when the window is deactivated and when it is hidden, so no capture outlives the edit.
#include <gtest/gtest.h>

#include "devices/OrvaneMouseDevice.h"
#include "discovery/DiscoveryMessages.h"
#include "keyset/KeySetControl.h"
#include "macros/DeviceHook.h"
#include "support/MainWndFixture.h"
#include "ui/ListControls.h"
#include "ui/Messages.h"

using namespace dravik;

namespace {

class KeyCaptureWindowTest : public test::MainWndFixture {
  protected:
    // The mouse page shown with key 1 open on the keyboard-key page.
    void OpenKeyboardPage() {
        Start();
        plugged = sim.Plug("mouse");
        ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 3000));
        Send(kMsgDeviceLinkConfirmed, 1, 0);
        auto* mouse = dynamic_cast<COrvaneMouseDevice*>(Mouse());
        ASSERT_NE(mouse, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return mouse->GetKeys().size() == 11; }, 3000));
        ASSERT_EQ(mouse->SelectKey(1), COrvaneMouseDevice::KeySelect::Selected);
        panel = mouse->KeyPanel();
        ASSERT_NE(panel, nullptr);
        auto* kinds = dynamic_cast<ui::CComboUI*>(panel->Item("keyset_function_combo"));
        kinds->SelectItem(kFunctionKeyboard, false, false);
        ui::TNotifyUI msg;
        msg.sType = "itemselect";
        msg.pSender = kinds;
        panel->OnNotify(msg);
        edit = panel->Item("keyset_keyboard_text_edit");
        ASSERT_NE(edit, nullptr);
    }
    bool Capturing() { return wnd->Hook()->Mode() == kCaptureSingleKey; }
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Capturing(); }, 2000));
    }

    std::shared_ptr<sim::SimDevice> plugged;
    CKeySetControlUI* panel = nullptr;
    ui::CControlUI* edit = nullptr;
};

TEST_F(KeyCaptureWindowTest, CaptureEndsWithFocusDeactivationAndHiding) {
    ASSERT_NO_FATAL_FAILURE(OpenKeyboardPage());
    EXPECT_FALSE(wnd->Hook()->Installed());
    ASSERT_NO_FATAL_FAILURE(Focus());
    wnd->GetPaintManager().SetFocus(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !wnd->Hook()->Installed(); }, 2000));

    ASSERT_NO_FATAL_FAILURE(Focus());
    Send(ui::WM_ACTIVATE, 0, 0);
    EXPECT_FALSE(wnd->Hook()->Installed());
    EXPECT_NE(wnd->GetPaintManager().GetFocus(), edit);
    Pump(50);  // the edit's own "killfocus" arrives later and changes nothing
    EXPECT_FALSE(wnd->Hook()->Installed());

    Send(ui::WM_ACTIVATE, 1, 0);
    ASSERT_NO_FATAL_FAILURE(Focus());
    Send(ui::WM_SHOWWINDOW, 0, 0);
    EXPECT_FALSE(wnd->Hook()->Installed());
}

}  // namespace
