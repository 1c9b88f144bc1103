/*
 * Tests the custom controls through the test skin. Each test starts with a refilled control
 * factory, the skin loaded from disk, and a shown, laid-out window whose log is empty. Input
 * arrives either as AutomationDriver gestures or as raw pointer messages posted at window pixels,
 * and each is followed by Settle before anything is checked. Results are read from control
 * getters, from the window's log filtered by notification type, and from a RecordingPainter passed
 * straight to DoPaint. The tests cover registration order, marquee selection, key-button overlays,
 * ring and bar geometry, picture panning, the chart, and list rows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ControlsTestSupport.h"
#include "controls/AudioRecord.h"
#include "controls/ChartView.h"
#include "controls/CircleProgress.h"
#include "controls/ComboEditContainerElement.h"
#include "controls/DeviceKeyButton.h"
#include "controls/HandImgButtons.h"
#include "controls/SelectPanel.h"
#include "controls/SimpleControls.h"
#include "platform/Clock.h"
#include "ui/Automation.h"
#include "ui/ListControls.h"
#include "ui/ResourceManager.h"

using namespace dravik;
using namespace dravik::ui;
using dravik::test::ControlsWindow;
using dravik::test::RecordingPainter;
using dravik::test::RectText;

namespace {

// A key button whose class name differs from "DeviceKeyButton" only in case.
class LookAlikeKey : public CDeviceKeyButtonUI {
  public:
    // The drag tests expect look_alike to keep its mark through every marquee, so the panel's
    // marking depends on this class string matching exactly, letter case included.
    std::string GetClass() const override { return "deviceKeyButton"; }
};

using Log = std::vector<std::string>;

class ControlsTest : public ::testing::Test {
  protected:
    // The factory is cleared and refilled before the skin loads, because building the window
    // creates its controls by name through the factory. A failed resource load aborts the test
    // here, before the window exists.
    void SetUp() override {
        ResetQuit();
        CControlFactory::GetInstance().Clear();
        RegisterControlClasses();
        CControlFactory::GetInstance().RegistControl("LookAlikeKey",
                                                     [] { return new LookAlikeKey; });
        auto& rm = CResourceManager::GetInstance();
        rm.SetResourcePath(test::ControlsSkinPath());
        ASSERT_TRUE(rm.LoadResource("res.xml"));
        wnd.Create(0, "Controls", WS_POPUP, 0, 0, 0, 640, 480);
        ASSERT_TRUE(wnd.GetPaintManager().GetRoot());
        wnd.ShowWindow(true);
        // Settle, then LayoutIfNeeded, so positions are final before tests read GetPos. Clear
        // drops the notifications raised while the window was created and shown.
        AutomationDriver::Settle();
        wnd.GetPaintManager().LayoutIfNeeded();
        wnd.Clear();
    }
    // The window is destroyed only if creation produced a handle. The factory is emptied so that
    // registrations do not carry into the next test.
    void TearDown() override {
        if (wnd.GetHWND())
            wnd.DestroyWindow();
        CControlFactory::GetInstance().Clear();
    }
    CControlUI* Find(const std::string& name) { return wnd.GetPaintManager().FindControl(name); }
    // A missing control or one of the wrong type fails the test through EXPECT and prints the
    // name, but null is still returned to the caller.
    template <typename T>
    T* Get(const std::string& name) {
        auto* c = dynamic_cast<T*>(Find(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Raw pointer input at window pixels, as the platform delivers it.
    void Post(uint32_t msg, Point p, uint64_t keys = 0) {
        // keys travels in wParam: the tests pass 1 while the left button is held, and add 0x0008
        // for Ctrl. The point is packed into lParam.
        PostMessage(wnd.GetHWND(), msg, keys, MakeLParam(p.x, p.y));
        AutomationDriver::Settle();
    }
    // Needed after a DPI or size change, so positions are recomputed before they are read.
    void Layout() {
        AutomationDriver::Settle();
        wnd.GetPaintManager().LayoutIfNeeded();
    }
    // Marks of key_0, key_1 and light_0, in that order, as 0 or 1. For example, {1, 0, 1} means
    // key_0 and light_0 are marked.
    std::vector<int> Marks() {
        std::vector<int> out;
        for (const char* n : {"key_0", "key_1", "light_0"})
            out.push_back(Get<CDeviceKeyButtonUI>(n)->IsMarqueeSelected());
        return out;
    }

    ControlsWindow wnd;
    AutomationDriver driver;
};

}  // namespace

// ---- registration

TEST_F(ControlsTest, ClassesRegisterInTableOrderAndLayoutTagsCreateThem) {
    struct Case {
        const char* className;  // factory name
        const char* tag;        // main layout tag, or nullptr when the factory alone serves it
        const char* getClass;
    };
    // Rows are in registration order. CChartViewUI reports the base class string "ControlUI" and
    // has no layout tag, so the skin must reach it through the factory alone.
    const Case cases[] = {
        {"CCircleProgressUI", "CircleProgress", "CircleProgress"},
        {"CChartViewUI", nullptr, "ControlUI"},
        {"CWndUI", nullptr, "Wnd"},
        {"CSelectPanelUI", "SelectPanel", "SelectPanel"},
        {"CDeviceKeyButtonUI", "DeviceKeyButton", "DeviceKeyButton"},
        {"CComboEditContainerElementUI", "ComboEditContainerElement", "ComboEditContainerElement"},
        {"CHandImgButtonUI", "HandImgButton", "HandImgButton"},
        {"CHandImgSelectButtonUI", "HandImgSelectButton", "HandImgSelectButton"},
        {"CRedioMacroButtonUI", "RedioMacroButton", "RedioMacroButton"},
        {"CAudioRecordUI", "AudioRecord", "AudioRecord"},
    };
    // Only relative order is checked. Each class must sit at or after the previous one, so other
    // names may fall between them.
    auto names = CControlFactory::GetInstance().RegisteredNames();
    size_t last = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Registered, after the previous class of the table.
        auto it = std::find(names.begin(), names.end(), c.className);
        ASSERT_NE(it, names.end());
        size_t at = static_cast<size_t>(it - names.begin());
        EXPECT_GE(at, last);
        last = at;
        // Each factory product is owned and freed here.
        std::unique_ptr<CControlUI> made(CControlFactory::GetInstance().CreateControl(c.className));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetClass(), c.getClass);
        if (c.tag) {
            // Tags are lowercased before CreateMainLayoutControl, and the created control must
            // report the same class as the factory-made one. No paint manager is passed.
            std::string lower = c.tag;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            std::unique_ptr<CControlUI> tagged(CreateMainLayoutControl(lower, nullptr));
            ASSERT_TRUE(tagged);
            EXPECT_EQ(tagged->GetClass(), c.getClass);
        }
    }
    // The test skin built through both paths.
    EXPECT_EQ(Find("panel")->GetClass(), "SelectPanel");
    EXPECT_EQ(Find("chart")->GetClass(), "ControlUI");
    EXPECT_NE(dynamic_cast<CChartViewUI*>(Find("chart")), nullptr);
    EXPECT_EQ(Find("host")->GetClass(), "Wnd");
    EXPECT_EQ(Find("row_0")->GetInterface("ComboEditContainerElement"), Find("row_0"));
}

// ---- select panel

TEST_F(ControlsTest, DragMarksTheKeyButtonsItTouchesAndNotifiesOnce) {
    // look_alike and nested_key are marked first so the later drags can show they are left alone.
    auto* panel = Get<CSelectPanelUI>("panel");
    Get<CDeviceKeyButtonUI>("look_alike")->SetMarqueeSelected(1);
    Get<CDeviceKeyButtonUI>("nested_key")->SetMarqueeSelected(1);
    const Rect origin = panel->GetPos();

    // Over key_0 and light_0 (and the plain button and both look-alikes' column): a rectangle
    // drawn from bottom-right to top-left.
    ASSERT_FALSE(driver.Drag(panel, 55, 95, 5, 5));
    EXPECT_EQ(Marks(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(panel->GetSelectionRect(),
              (Rect{origin.left + 5, origin.top + 5, origin.left + 55, origin.top + 95}));
    EXPECT_EQ(wnd.Of({"click_select_end"}), (Log{"click_select_end:panel"}));
    EXPECT_FALSE(panel->IsPressed());
    EXPECT_FALSE(panel->IsDragging());

    // A later drag over key_1 only: the earlier marks are cleared, not accumulated; children of
    // another class, and key buttons deeper in the tree, keep whatever they had.
    ASSERT_FALSE(driver.Drag(panel, 55, 5, 280, 100));
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Get<CDeviceKeyButtonUI>("look_alike")->IsMarqueeSelected(), 1);
    EXPECT_EQ(Get<CDeviceKeyButtonUI>("nested_key")->IsMarqueeSelected(), 1);

    // Zero width or zero height: nothing marked, still notified.
    ASSERT_FALSE(driver.Drag(panel, 20, 5, 20, 100));
    EXPECT_EQ(Marks(), (std::vector<int>{0, 0, 0}));
    ASSERT_FALSE(driver.Drag(panel, 5, 45, 5, 45));  // a move to the same point still ends a drag
    ASSERT_FALSE(driver.Drag(panel, 5, 25, 200, 25));
    EXPECT_EQ(Marks(), (std::vector<int>{0, 0, 0}));
    // One notification for each of the five drags in this test, including the empty ones.
    EXPECT_EQ(wnd.Of({"click_select_end"}).size(), 5u);
}

TEST_F(ControlsTest, PanelStatesAndPressWithoutMoveMarksNothing) {
    auto* panel = Get<CSelectPanelUI>("panel");
    const Rect p = panel->GetPos();
    Get<CDeviceKeyButtonUI>("key_0")->SetMarqueeSelected(1);

    // Hovering without the button does not press the panel.
    Post(WM_MOUSEMOVE, {p.left + 150, p.top + 20});
    EXPECT_FALSE(panel->IsPressed());
    Post(WM_LBUTTONDOWN, {p.left + 150, p.top + 20}, 1);
    EXPECT_TRUE(panel->IsPressed());
    EXPECT_FALSE(panel->IsDragging());
    // The anchor is kept in window pixels, not in panel offsets.
    EXPECT_EQ(panel->GetAnchorPoint(), (Point{p.left + 150, p.top + 20}));
    Post(WM_LBUTTONUP, {p.left + 150, p.top + 20});
    EXPECT_FALSE(panel->IsPressed());
    // A press and release with no move sends no notification and leaves key_0's existing mark
    // alone.
    EXPECT_TRUE(wnd.Of({"click_select_end"}).empty());
    EXPECT_EQ(Get<CDeviceKeyButtonUI>("key_0")->IsMarqueeSelected(), 1);

    // Pressed, then dragging from the first move; the rectangle follows the pointer.
    Post(WM_LBUTTONDOWN, {p.left + 150, p.top + 20}, 1);
    Post(WM_MOUSEMOVE, {p.left + 40, p.top + 30}, 1);
    EXPECT_TRUE(panel->IsDragging());
    // The rectangle spans the anchor (150,20) and the pointer (40,30) and is normalised to
    // {40,20,150,30}, offset by the panel's position.
    EXPECT_EQ(panel->GetSelectionRect(), (Rect{p.left + 40, p.top + 20, p.left + 150, p.top + 30}));
    EXPECT_TRUE(wnd.Of({"click_select_end"}).empty());
    Post(WM_LBUTTONUP, {p.left + 40, p.top + 30});
    // The release marks the buttons under the rectangle, key_0 and key_1, and clears light_0.
    EXPECT_EQ(Marks(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(panel->GetAnchorPoint(), panel->GetCurrentPoint());
    EXPECT_EQ(wnd.Of({"click_select_end"}), (Log{"click_select_end:panel"}));
}

TEST_F(ControlsTest, DragFromThePictureWorksAndDragFromAKeyClicksTheKey) {
    auto* panel = Get<CSelectPanelUI>("panel");
    // The picture label lies over the panel's lower half; its input reaches the panel.
    ASSERT_FALSE(driver.Drag(panel, 200, 200, 20, 80));
    EXPECT_EQ(Marks(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(wnd.Of({"click_select_end"}).size(), 1u);
    // A press on a key button belongs to the key: released outside it, nothing happens; no
    // selection either way.
    wnd.Clear();
    // The press at (30,25) lands on key_0. Releasing at (250,100), outside the key, gives no
    // click. Releasing at (35,30) below, still inside the key, gives one click. Neither drag
    // selects anything.
    ASSERT_FALSE(driver.Drag(panel, 30, 25, 250, 100));
    ASSERT_FALSE(driver.Drag(panel, 30, 25, 35, 30));
    EXPECT_EQ(wnd.Of({"click", "click_select_end"}), (Log{"click:key_0"}));
    // The marks from the first drag survive both key presses.
    EXPECT_EQ(Marks(), (std::vector<int>{0, 0, 1}));
    EXPECT_FALSE(panel->IsPressed());
}

TEST_F(ControlsTest, DragSelectionUsesWindowPixelsAtEveryDpi) {
    wnd.GetPaintManager().SetDPI(144);
    Layout();
    auto* panel = Get<CSelectPanelUI>("panel");
    // key_1 sits at 60..100 x 10..40 at 96 DPI, so 90..150 x 15..60 now.
    ASSERT_FALSE(driver.Drag(panel, 120, 5, 125, 20));
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 0}));
}

// ---- key button

TEST_F(ControlsTest, KeyButtonKeepsOverlayAndBadgeStateAndDrawsThemWhenAsked) {
    auto* key = Get<CDeviceKeyButtonUI>("key_0");
    // These values come from the skin's attributes on key_0.
    EXPECT_EQ(key->GetLightImage(), "img/light.png");  // attribute names without case
    EXPECT_EQ(key->GetKeySetImage(), "img/badge.png");
    EXPECT_EQ(key->GetLightColor(), 255u);
    EXPECT_EQ(key->GetLightLevel(), 200);
    EXPECT_FALSE(key->IsLightShown());
    EXPECT_EQ(key->GetKeySetImageHidden(), 1);
    EXPECT_EQ(key->IsMarqueeSelected(), 0);
    // An attribute the control does not keep reads back as an empty string.
    EXPECT_EQ(key->GetAttribute("gmnametextcolor"), "");

    const std::string at = RectText(key->GetPos());
    RecordingPainter plain;
    key->DoPaint(plain, key->GetPos());
    EXPECT_TRUE(plain.Of("tinted").empty());
    EXPECT_TRUE(plain.Of("image").empty());  // the badge image alone draws nothing

    key->SetKeySetImageHidden(0);
    // The light is switched on with level 128 and the badge unhidden, so both overlays should now
    // paint.
    key->SetLightColor(CDeviceKeyButtonUI::PackLightColor(0x11, 0x22, 0x33), 128, true);
    EXPECT_EQ(key->GetLightColor(), 0x00223311u);  // red, blue, green from the low byte up
    RecordingPainter lit;
    key->DoPaint(lit, key->GetPos());
    // The tint is ARGB with the level as alpha: 128 becomes 0x80, followed by red 11, green 22 and
    // blue 33 taken from the packed colour.
    EXPECT_EQ(lit.Of("tinted"), (Log{"tinted " + at + " img/light.png 80112233"}));
    EXPECT_EQ(lit.Of("image"), (Log{"image " + at + " img/badge.png"}));
    // The overlays are clipped to the button's own rectangle.
    EXPECT_EQ(lit.Of("clip"), (Log{"clip " + at}));

    // Level 0 with the light off, plus the badge hidden again, brings back the plain painting.
    key->SetLightColor(CDeviceKeyButtonUI::PackLightColor(255, 255, 255), 0, false);
    key->SetKeySetImageHidden(1);
    RecordingPainter off;
    key->DoPaint(off, key->GetPos());
    EXPECT_TRUE(off.Of("tinted").empty());
    EXPECT_TRUE(off.Of("image").empty());

    struct Level {
        int32_t level;
        uint32_t argb;
    };
    // The level is clamped to 0..255 for the alpha, so 300 gives 0xFF and -5 gives 0x00. Colour
    // 255 is red in the low byte, which gives 0xFF0000 in the RGB part.
    for (Level l : {Level{255, 0xFFFF0000u}, Level{300, 0xFFFF0000u}, Level{-5, 0x00FF0000u}})
        EXPECT_EQ(CDeviceKeyButtonUI::OverlayArgb(255, l.level), l.argb) << l.level;
}

TEST_F(ControlsTest, KeyButtonClicksAndDoubleClicksWhileEnabled) {
    auto* key = Get<CDeviceKeyButtonUI>("key_1");
    ASSERT_FALSE(driver.DoubleClick(key));
    // A double click is logged as click, dbclick, click, with no selection notification, and
    // leaves the button unpushed.
    EXPECT_EQ(wnd.Of({"click", "dbclick", "click_select_end"}),
              (Log{"click:key_1", "dbclick:key_1", "click:key_1"}));
    EXPECT_FALSE(key->IsPushed());
    wnd.Clear();
    key->SetEnabled(false);
    // Once disabled, the same gesture logs nothing.
    ASSERT_FALSE(driver.DoubleClick(key));
    EXPECT_TRUE(wnd.Of({"click", "dbclick"}).empty());
}

// ---- ring progress

TEST_F(ControlsTest, RingSweepIsTheValuesShareOfTheRangeClampedToAFullTurn) {
    auto* ring = Get<CCircleProgressUI>("ring");
    struct Case {
        int min, max, value, sweep;
    };
    // The sweep is (value - min) * 360 / (max - min) in integers, clamped to 0..360. For example,
    // 33 of 0..100 gives 11880 / 100 = 118, 250 gives 360, and a zero-width range such as 10..10
    // gives 0.
    const Case cases[] = {
        {0, 100, 100, 360},  {0, 100, 0, 0},       {0, 100, 50, 180},   {0, 100, 33, 118},
        {0, 100, 250, 360},  {0, 100, -20, 0},     {50, 150, 150, 360}, {50, 150, 50, 0},
        {50, 150, 100, 180}, {-100, 100, -100, 0}, {10, 10, 10, 0},
    };
    for (const Case& c : cases) {
        // The range is widened before each case so that the new min and max are applied without
        // reference to the previous case's range.
        ring->SetMinValue(-1000);
        ring->SetMaxValue(1000);
        ring->SetMinValue(c.min);
        ring->SetMaxValue(c.max);
        ring->SetValue(c.value);
        EXPECT_EQ(ring->GetSweepAngle(), c.sweep) << c.min << ".." << c.max << " " << c.value;
    }
}

TEST_F(ControlsTest, RingDrawsDiscArcFromTheBottomAndWhiteCentre) {
    auto* ring = Get<CCircleProgressUI>("ring");
    const Rect r = ring->GetPos();
    ASSERT_EQ(r.Width(), 60);
    const std::string at = RectText(r);
    const std::string inner = RectText({r.left + 10, r.top + 10, r.right - 10, r.bottom - 10});
    ring->SetValue(100);
    RecordingPainter full;
    ring->DoPaint(full, r);
    // Painting order is: the grey track as a full disc, the blue progress starting at 90 degrees,
    // then a white disc inset 10 pixels on each side to leave a ring.
    EXPECT_EQ(full.Of("pie"),
              (Log{"pie " + at + " 0 360 ffdddddd", "pie " + at + " 90 360 ff3d7bd9",
                   "pie " + inner + " 0 360 ffffffff"}));
    ring->SetValue(0);
    RecordingPainter empty;
    ring->DoPaint(empty, r);
    // At value 0 the progress slice is left out rather than drawn with a zero sweep.
    EXPECT_EQ(empty.Of("pie"),
              (Log{"pie " + at + " 0 360 ffdddddd", "pie " + inner + " 0 360 ffffffff"}));
}

// ---- picture buttons

TEST_F(ControlsTest, PictureButtonTellsHoverAndClicksOnlyOnReleaseInside) {
    auto* btn = Get<CHandImgButtonUI>("hand_btn");
    EXPECT_EQ(btn->GetDeleteNormalImage(), "img/badge.png");
    const Rect r = btn->GetPos();
    Post(WM_MOUSEMOVE, r.Center());
    EXPECT_TRUE(btn->IsHot());
    // (5,470) lies outside the button, so this move produces the leave notification.
    Post(WM_MOUSEMOVE, {5, 470});
    EXPECT_FALSE(btn->IsHot());
    EXPECT_EQ(wnd.Of({"msenter", "msleave"}), (Log{"msenter:hand_btn", "msleave:hand_btn"}));

    // Pressed inside, moved out (no longer pushed), released outside: no click.
    Post(WM_MOUSEMOVE, r.Center());
    Post(WM_LBUTTONDOWN, r.Center(), 1);
    EXPECT_TRUE(btn->IsPushed());
    EXPECT_TRUE(btn->IsCaptured());
    // Leaving while pressed drops the pushed state but keeps the capture until the release.
    Post(WM_MOUSEMOVE, {r.right + 40, r.top}, 1);
    EXPECT_FALSE(btn->IsPushed());
    Post(WM_LBUTTONUP, {r.right + 40, r.top});
    EXPECT_FALSE(btn->IsCaptured());
    EXPECT_TRUE(wnd.Of({"click"}).empty());
    ASSERT_FALSE(driver.Click(btn));
    EXPECT_EQ(wnd.Of({"click"}), (Log{"click:hand_btn"}));

    RecordingPainter p;
    btn->DoPaint(p, r);
    // The button draws its own picture, not the delete image.
    EXPECT_EQ(p.Of("image"), (Log{"image " + RectText(r) + " img/small.png"}));

    Post(WM_MOUSEMOVE, {5, 470});
    wnd.Clear();
    // The pointer is moved out first so that re-entering after disabling would show whether a
    // stray enter notification is still sent.
    btn->SetEnabled(false);
    Post(WM_MOUSEMOVE, r.Center());
    ASSERT_FALSE(driver.Click(btn));
    EXPECT_TRUE(wnd.Of({"msenter", "msleave", "click"}).empty());
}

TEST_F(ControlsTest, PannedPictureFollowsDragsWithinThePicture) {
    auto* pan = Get<CHandImgSelectButtonUI>("pan");
    EXPECT_EQ(pan->GetPictureSize(), (Size{200, 120}));
    EXPECT_EQ(pan->GetCursor(), 32649);
    // The window takes the control's size once laid out.
    EXPECT_EQ(pan->GetSourceWindow(), (Rect{0, 0, 100, 60}));
    EXPECT_EQ(pan->GetDrawnImage(), "file='img/picture.png' source='0,0,100,60'");

    struct Step {
        int x1, y1, x2, y2;
        Rect window;
    };
    // The window moves opposite to the pointer and is clamped inside the 200x120 picture. For
    // example, 90->10 asks for +80 from x 30, which stops at 100 (200 - 100).
    const Step steps[] = {
        {80, 50, 50, 50, {30, 0, 130, 60}},   // pointer left: the window moves right
        {90, 50, 10, 50, {100, 0, 200, 60}},  // stops at the picture's right edge
        {90, 50, 10, 50, {100, 0, 200, 60}},
        {50, 55, 50, 5, {100, 50, 200, 110}},  // pointer up: the window moves down
        {50, 55, 50, 5, {100, 60, 200, 120}},  // and stops at the bottom
        {10, 5, 40, 5, {70, 60, 170, 120}},    // pointer right: back
        {5, 5, 95, 55, {0, 10, 100, 70}},      // to the left edge, keeping its size
        {5, 5, 95, 55, {0, 0, 100, 60}},
    };
    for (const Step& s : steps) {
        ASSERT_FALSE(driver.Drag(pan, s.x1, s.y1, s.x2, s.y2));
        EXPECT_EQ(pan->GetSourceWindow(), s.window)
            << s.x1 << "," << s.y1 << " to " << s.x2 << "," << s.y2;
        EXPECT_FALSE(pan->IsPanning());
    }
    // After the last step the window is back at 0,0, so the drawn source string matches the
    // starting one.
    EXPECT_EQ(pan->GetDrawnImage(), "file='img/picture.png' source='0,0,100,60'");
    // Panning never counts as a click, and the pointer enters the control only once over all the
    // drags.
    EXPECT_TRUE(wnd.Of({"click"}).empty());
    EXPECT_EQ(wnd.Of({"msenter"}).size(), 1u);

    RecordingPainter p;
    pan->DoPaint(p, pan->GetPos());
    EXPECT_EQ(p.Of("image"),
              (Log{"image " + RectText(pan->GetPos()) + " " + pan->GetDrawnImage()}));
}

TEST_F(ControlsTest, PannedPictureNoLargerThanTheControlStaysWholeAndBadPicturesChangeNothing) {
    auto* small = Get<CHandImgSelectButtonUI>("pan_small");
    EXPECT_EQ(small->GetDrawnImage(), "img/small.png");
    // A picture no larger than the control cannot move. Its drawn image stays the bare path with
    // no source window.
    ASSERT_FALSE(driver.Drag(small, 90, 50, 10, 10));
    ASSERT_FALSE(driver.Drag(small, 10, 10, 90, 50));
    EXPECT_EQ(small->GetSourceWindow(), (Rect{0, 0, 100, 60}));
    EXPECT_EQ(small->GetDrawnImage(), "img/small.png");

    auto* pan = Get<CHandImgSelectButtonUI>("pan");
    ASSERT_FALSE(driver.Drag(pan, 80, 50, 50, 50));
    // A picture that cannot be loaded and an unknown cursor name are stored or ignored without
    // changing the picture size, the window or the cursor kept from before.
    pan->SetAttribute("handimage", "img/missing.png");
    pan->SetAttribute("cursor", "no-such-cursor");
    EXPECT_EQ(pan->GetHandImage(), "img/missing.png");
    EXPECT_EQ(pan->GetPictureSize(), (Size{200, 120}));
    EXPECT_EQ(pan->GetSourceWindow(), (Rect{30, 0, 130, 60}));
    EXPECT_EQ(pan->GetDrawnImage(), "file='img/picture.png' source='30,0,130,60'");
    EXPECT_EQ(pan->GetCursor(), 32649);
}

TEST_F(ControlsTest, PannedPictureWindowFollowsTheControlSize) {
    auto* pan = Get<CHandImgSelectButtonUI>("pan");
    // The drag moves by 80, so the window sits at x 80..180.
    ASSERT_FALSE(driver.Drag(pan, 90, 50, 10, 50));  // window at 80..180
    wnd.GetPaintManager().SetDPI(144);
    Layout();
    ASSERT_EQ(pan->GetPos().Width(), 150);
    // At 144 DPI the window becomes 150x90. Kept at x 80 it would end at 230, past the 200-wide
    // picture, so it is shifted back to 50..200.
    EXPECT_EQ(pan->GetSourceWindow(), (Rect{50, 0, 200, 90}));
}

// ---- recording button, host placeholder

TEST_F(ControlsTest, RecordButtonKeepsItsImageAndClicksAsAButton) {
    auto* rec = Get<CRedioMacroButtonUI>("record");
    EXPECT_EQ(rec->GetRedioImage(), "img/badge.png");
    // The attribute name is matched without regard to case.
    rec->SetAttribute("RedioImage", "img/light.png");
    EXPECT_EQ(rec->GetRedioImage(), "img/light.png");
    ASSERT_FALSE(driver.Click(rec));
    EXPECT_EQ(wnd.Of({"click"}), (Log{"click:record"}));
    RecordingPainter p;
    rec->DoPaint(p, rec->GetPos());
    EXPECT_TRUE(p.Of("image").empty());  // kept for the editor, not drawn
    // Only the caption text is drawn.
    EXPECT_EQ(p.Of("text").size(), 1u);
}

// ---- bar graph

TEST_F(ControlsTest, BarGraphDrawsEverySecondColumnUpToFiveHundredLevels) {
    auto* bars = Get<CAudioRecordUI>("bars");
    // The test data makes level i equal i up to 255. Indexes 256..499 read 0.
    EXPECT_EQ(bars->GetLevel(0), 0);
    EXPECT_EQ(bars->GetLevel(255), 255);
    EXPECT_EQ(bars->GetLevel(256), 0);
    EXPECT_EQ(bars->GetLevel(499), 0);
    const Rect r = bars->GetPos();
    ASSERT_EQ(r.Width(), 300);
    ASSERT_EQ(r.Height(), 100);
    auto list = bars->GetBars();
    // The 300-pixel width holds one 1-pixel bar in every second column, so 150 bars. Bar i sits at
    // x = left + 2i.
    ASSERT_EQ(list.size(), 150u);
    EXPECT_EQ(list[0], (Rect{r.left, r.bottom, r.left + 1, r.bottom}));  // level 0: empty
    // Level 149 of full scale 8192 over 100 pixels: one pixel (integer arithmetic).
    EXPECT_EQ(list[149], (Rect{r.left + 298, r.bottom - 1, r.left + 299, r.bottom}));
    RecordingPainter p;
    bars->DoPaint(p, r);
    auto fills = p.Of("rect");
    ASSERT_FALSE(fills.empty());
    // The white background covers the whole rectangle first. After that, only bars with a non-zero
    // height are filled.
    EXPECT_EQ(fills.front(), "rect " + RectText(r) + " ffffffff");
    // Levels 82 and up reach one pixel at this height.
    EXPECT_EQ(fills.size(), 1u + (150 - 82));

    // 1200 pixels would give 600 columns, but only 500 levels exist.
    bars->SetFixedWidth(1200);
    Layout();
    EXPECT_EQ(bars->GetBars().size(), 500u);  // the levels run out before the width
}

// ---- chart

TEST_F(ControlsTest, ChartAttributesAreExactAndReachTheBase) {
    auto* chart = Get<CChartViewUI>("chart");
    EXPECT_EQ(chart->GetView(), 1);
    EXPECT_EQ(chart->GetShadowImageHeight(), 6);
    struct Case {
        const char* name;
        const char* value;
    };
    // Attribute names and values must match exactly, letter case included. None of these three
    // changes the view.
    for (Case c : {Case{"view", "bogus"}, Case{"View", "pie"}, Case{"view", "Pie"}})
        chart->SetAttribute(c.name, c.value);
    EXPECT_EQ(chart->GetView(), 1);
    chart->SetAttribute("view", "pie");
    EXPECT_EQ(chart->GetView(), 0);
    // "yes" does not switch text on, while "true" does switch HTML on.
    chart->SetAttribute("showtext", "yes");
    chart->SetAttribute("showhtml", "true");
    chart->SetAttribute("font", "3");
    chart->SetAttribute("pillarimage", "img/light.png");
    chart->SetAttribute("pillarimagewidth", "12");
    EXPECT_FALSE(chart->IsShowText());
    EXPECT_TRUE(chart->IsShowHtml());
    EXPECT_EQ(chart->GetFontIndex(), 3);
    EXPECT_EQ(chart->GetPillarImageWidth(), 12);
    EXPECT_EQ(chart->GetAttribute("pillarimage"), "img/light.png");
    // Attributes the chart does not handle itself, such as bkcolor, still reach the base control.
    chart->SetAttribute("bkcolor", "#FF112233");
    EXPECT_EQ(chart->GetBkColor(), 0xFF112233u);
}

TEST_F(ControlsTest, EmptyChartDrawsOnlyTheShadowStripAndDropsAShadowThatFails) {
    auto* chart = Get<CChartViewUI>("chart");
    const Rect r = chart->GetPos();
    RecordingPainter columns;
    chart->DoPaint(columns, r);
    // The 6-pixel shadow strip sits just above the 25-pixel text strip at the bottom.
    Rect strip{r.left, r.bottom - 25 - 6, r.right, r.bottom - 25};
    EXPECT_EQ(columns.Of("image"), (Log{"image " + RectText(strip) + " img/badge.png"}));
    EXPECT_TRUE(columns.Of("rect").empty());
    EXPECT_TRUE(columns.Of("text").empty());

    chart->SetAttribute("showtext", "false");
    // Without text the strip moves down to the bottom edge.
    EXPECT_EQ(chart->GetShadowRect(), (Rect{r.left, r.bottom - 6, r.right, r.bottom}));

    chart->SetAttribute("view", "pie");
    RecordingPainter pie;
    chart->DoPaint(pie, r);
    // A pie with no items draws nothing at all.
    EXPECT_TRUE(pie.lines.empty());

    // This value switches back to the view that draws the shadow strip.
    chart->SetAttribute("view", "histpgram");
    RecordingPainter failing;
    failing.failing = "badge";
    chart->DoPaint(failing, r);
    EXPECT_EQ(failing.Of("image").size(), 1u);
    // After a failed draw the shadow image is cleared, so it is tried once and later paints skip
    // it.
    EXPECT_EQ(chart->GetShadowImage(), "");
    RecordingPainter again;
    chart->DoPaint(again, r);
    EXPECT_TRUE(again.Of("image").empty());
}

TEST_F(ControlsTest, ChartShowsValuesAsSlicesAndColumns) {
    auto* chart = Get<CChartViewUI>("chart");
    const Rect r = chart->GetPos();  // 200 x 100, text strip 25
    chart->AddItem("a", 1);
    chart->AddItem("b", 3);
    chart->AddItem("c", -2);  // counts as nothing
    // The total is 1 + 3 + 0 = 4. Slice a sweeps 90 degrees from -90 (the top), b sweeps 270 from
    // 0, and the negative item sweeps 0.
    auto slices = chart->GetSlices();
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_DOUBLE_EQ(slices[0].startDeg, -90);
    EXPECT_DOUBLE_EQ(slices[0].sweepDeg, 90);
    EXPECT_DOUBLE_EQ(slices[1].startDeg, 0);
    EXPECT_DOUBLE_EQ(slices[1].sweepDeg, 270);
    EXPECT_DOUBLE_EQ(slices[2].sweepDeg, 0);
    // The pie is a square as tall as the area above the text strip (75). It is centred
    // horizontally: (200 - 75) / 2 = 62.5, which truncates to 62.
    EXPECT_EQ(chart->GetPieRect(), (Rect{r.left + 62, r.top, r.left + 137, r.top + 75}));

    auto cols = chart->GetColumns();
    ASSERT_EQ(cols.size(), 3u);
    const int base = r.bottom - 25;
    EXPECT_EQ(cols[1].bottom, base);
    EXPECT_EQ(cols[1].Height(), 50);  // the largest fills the room between the strips
    // Heights scale against the largest value in integers: 1 / 3 of 50 gives 16.
    EXPECT_EQ(cols[0].Height(), 16);
    EXPECT_TRUE(cols[2].Empty());
    EXPECT_LT(cols[0].right, cols[1].left);

    RecordingPainter p;
    chart->DoPaint(p, r);
    // Two filled columns, because the empty one is skipped, and one label for each item.
    EXPECT_EQ(p.Of("rect").size(), 2u);
    EXPECT_EQ(p.Of("text").size(), 3u);
    chart->SetAttribute("view", "pie");
    RecordingPainter pie;
    chart->DoPaint(pie, r);
    // The zero-sweep slice is not drawn.
    EXPECT_EQ(pie.Of("pie").size(), 2u);
}

// ---- list row

TEST_F(ControlsTest, ListRowBuildsItsPartsAndReportsPressesAndKeys) {
    auto* list = Get<CListUI>("rows");
    auto* row0 = Get<CComboEditContainerElementUI>("row_0");
    auto* row1 = Get<CComboEditContainerElementUI>("row_1");
    // The row's parts are built from its own layout, and each row gets separate instances.
    ASSERT_NE(row0->GetText1(), nullptr);
    EXPECT_EQ(row0->GetText1()->GetName(), "text1");
    ASSERT_NE(row0->GetText2(), nullptr);
    ASSERT_NE(row0->GetDelayEdit(), nullptr);
    EXPECT_NE(row0->GetDelayEdit()->GetInterface("Edit"), nullptr);
    EXPECT_EQ(row0->GetCount(), 1);
    EXPECT_NE(row1->GetText1(), row0->GetText1());
    EXPECT_EQ(row0->GetAttribute("normalimage"), "");  // state images are not the row's

    // Clicking a child selects the row. The list reports the selection and the row reports the
    // item click.
    ASSERT_FALSE(driver.Click(row0->GetText1()));
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(wnd.Of({"itemselect", "itemclick", "itemactivate", "return"}),
              (Log{"itemselect:rows", "itemclick:row_0"}));
    EXPECT_TRUE(row0->IsHot());

    wnd.Clear();
    // Enter on the selected row activates it and reports a return.
    driver.Key("Enter", "");
    EXPECT_EQ(wnd.Of({"itemactivate", "return"}), (Log{"itemactivate:row_0", "return:row_0"}));

    // Ctrl with the press toggles the row.
    wnd.Clear();
    const Point c = row0->GetPos().Center();
    // 0x0008 is the Ctrl flag. The first press deselects the selected row and the second selects
    // it again.
    Post(WM_LBUTTONDOWN, c, 1 | 0x0008);
    Post(WM_LBUTTONUP, c);
    EXPECT_EQ(list->GetCurSel(), -1);
    Post(WM_LBUTTONDOWN, c, 1 | 0x0008);
    Post(WM_LBUTTONUP, c);
    EXPECT_EQ(list->GetCurSel(), 0);

    wnd.Clear();
    ASSERT_FALSE(driver.DoubleClick(row1));
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(wnd.Of({"itemactivate"}), (Log{"itemactivate:row_1"}));

    wnd.Clear();
    // Timer 7 every 10 ms. Messages are pumped for up to 10 seconds until a timer notification
    // arrives.
    ASSERT_TRUE(row1->SetTimer(7, 10));
    for (uint64_t end = platform::NowMs() + 10000;
         wnd.Of({"timer"}).empty() && platform::NowMs() < end;)
        PumpMessages(10);
    row1->KillTimer(7);
    auto timers = wnd.Of({"timer"});
    ASSERT_FALSE(timers.empty());
    EXPECT_EQ(timers.front(), "timer:row_1");
    // The timer id arrives in wParam, found at the same index as the timer entry in log.
    EXPECT_EQ(
        wnd.params[static_cast<size_t>(std::find(wnd.log.begin(), wnd.log.end(), "timer:row_1") -
                                       wnd.log.begin())]
            .first,
        7u);

    // Disabled rows neither select nor report.
    wnd.Clear();
    row0->SetEnabled(false);
    ASSERT_FALSE(driver.Click(row0));
    // The selection stays on row_1 and nothing is reported.
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_TRUE(wnd.Of({"itemselect", "itemclick"}).empty());
}

TEST_F(ControlsTest, ListRowWithoutItsLayoutStaysEmpty) {
    auto& rm = CResourceManager::GetInstance();
    auto saved = rm.GetResourcePath();
    // The resource path is pointed at a folder without the row's layout only while the row is
    // added. It is restored before the checks, and the list owns the row from Add onward.
    rm.SetResourcePath(saved / "img");  // no XML folder there
    auto* row = new CComboEditContainerElementUI;
    row->SetAttribute("name", "orphan");
    static_cast<CListUI*>(Find("rows"))->Add(row);
    rm.SetResourcePath(saved);
    EXPECT_EQ(row->GetCount(), 0);
    EXPECT_EQ(row->GetText1(), nullptr);
    EXPECT_EQ(row->GetText2(), nullptr);
    EXPECT_EQ(row->GetDelayEdit(), nullptr);
}
