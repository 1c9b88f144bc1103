// What a frame costs on screen: a changed LED repaints only its own button's rectangle, an
// unchanged picture presents nothing, and a minimised window paints nothing until restored.
#include <gtest/gtest.h>

#include "controls/DeviceKeyButton.h"
#include "devices/OrvaneMouseDevice.h"
#include "support/MainWndFixture.h"
#include "ui/DisplayBackend.h"

using namespace dravik;
using dravik::test::MainWndFixture;

namespace {

// Records what the loop asks to present.
class RecordingBackend : public ui::DisplayBackend {
  public:
    const char* Name() const override { return "headless"; }
    void Present(ui::CWindowWnd& /*window*/, ui::CPaintManagerUI& pm) override {
        ++presents;
        last = pm.TakeInvalidRect();
    }
    int presents = 0;
    ui::Rect last;
};

class PaintCostTest : public MainWndFixture {
  protected:
    void SetUp() override {
        MainWndFixture::SetUp();
        auto backend = std::make_unique<RecordingBackend>();
        rec = backend.get();
        ui::SetDisplayBackend(std::move(backend));
    }
    void TearDown() override {
        MainWndFixture::TearDown();
        ui::SetDisplayBackend(nullptr);
    }
    RecordingBackend* rec = nullptr;
};

TEST_F(PaintCostTest, OnlyTheChangedLedRepaintsAndAMinimisedWindowPaintsNothing) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabSelected("mouse") && Mouse()->Link().IsOpen(); }, 2000));
    // The first read (on the device's worker) and the power poll change the page.
    ASSERT_TRUE(PumpUntil(
        [&] {
            auto* m = dynamic_cast<COrvaneMouseDevice*>(Mouse());
            return m && m->ImageValid();
        },
        5000));
    Pump(900);
    Mouse()->SetSyncActive(true);  // the preview pauses: only the test changes LEDs
    Pump(300);
    const int before = rec->presents;
    Pump(300);
    EXPECT_EQ(rec->presents, before);  // nothing changed: nothing presented

    auto* led = Mouse()->GetLightButton(3);
    ASSERT_NE(led, nullptr);
    Mouse()->SetZoneColor(3, Mouse()->GetZoneColor(3) ^ 0x00FF00FF);
    ASSERT_TRUE(PumpUntil([&] { return rec->presents > before; }, 500));
    EXPECT_EQ(rec->last, led->GetPos());

    Send(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
    ASSERT_TRUE(wnd->IsMinimized());
    const int minimised = rec->presents;
    Mouse()->SetZoneColor(3, Mouse()->GetZoneColor(3) ^ 0x0000FF00);
    Pump(300);
    EXPECT_EQ(rec->presents, minimised);
    Send(ui::WM_SYSCOMMAND, ui::SC_RESTORE, 0);
    EXPECT_TRUE(PumpUntil([&] { return rec->presents > minimised; }, 500));
}

}  // namespace
