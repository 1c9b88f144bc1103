// The lighting editor on its real layout: which groups each mode enables, shows or labels, and
// that showing a record never notifies.
#include <gtest/gtest.h>

#include "app/ControlRegistry.h"
#include "lighting/LightControl.h"
#include "lighting/ModeControlTable.h"
#include "ui/BasicControls.h"
#include "ui/ColorPalette.h"
#include "ui/ListControls.h"
#include "ui/ResourceManager.h"
#include "ui/WindowImplBase.h"

using namespace dravik;
using namespace dravik::lighting;

namespace {

// The window loads the lighting editor layout and records every notification as "type:sender",
// except timer and windowinit, so tests can prove that updates made in code raise none.
class EditorWindow : public ui::WindowImplBase {
  public:
    std::string GetSkinFile() override { return "XML\\CustomControlXML\\LightControl.xml"; }
    std::string GetWindowClassName() const override { return "LightEditorTestWnd"; }
    ui::CControlUI* CreateControl(const std::string& tag) override {
        return CreateMainLayoutControl(tag, &pm_);
    }
    void Notify(ui::TNotifyUI& msg) override {
        if (msg.sType != "timer" && msg.sType != "windowinit")
            notified.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
        WindowImplBase::Notify(msg);
    }
    std::vector<std::string> notified;
};

class LightEditorTest : public ::testing::Test {
  protected:
    // The factory is cleared and the classes are registered again, so each test starts from the
    // same set of registrations. The resources load before the window is created because the
    // layout refers to them.
    void SetUp() override {
        ui::CControlFactory::GetInstance().Clear();
        RegisterControlClasses();
        auto& rm = ui::CResourceManager::GetInstance();
        rm.SetResourcePath(DRAVIK_SKIN_DIR);
        ASSERT_TRUE(rm.LoadResource("res.xml"));
        ASSERT_TRUE(wnd.Create(0, "editor", ui::WS_POPUP, 0, 0, 0, 600, 560));
        editor =
            dynamic_cast<CLightControlUI*>(wnd.GetPaintManager().FindControl("LightControlItem"));
        ASSERT_NE(editor, nullptr);
        std::vector<std::string> names;
        // Thirty-two names make every keyboard mode index up to 31 used below exist in the mode
        // combo.
        for (int i = 0; i < 32; ++i)
            names.push_back("mode_" + std::to_string(i));
        editor->InitLightModes(names, std::vector<bool>(names.size(), true), 4, 4);
    }
    void TearDown() override {
        if (wnd.GetHWND())
            wnd.DestroyWindow();
        ui::CControlFactory::GetInstance().Clear();
    }
    // A missing item reads as disabled or hidden rather than crashing the test.
    bool Enabled(const char* name) { return editor->Item(name) && editor->Item(name)->IsEnabled(); }
    bool Shown(const char* name) { return editor->Item(name) && editor->Item(name)->IsVisible(); }
    // Enabled groups as letters: M multi-colour, C colour, P palette, B brightness, S speed,
    // F direction.
    std::string Groups() {
        // Letters are appended in a fixed order, so a mode that enables colour, palette and
        // brightness gives exactly "CPB".
        std::string s;
        const std::pair<char, const char*> g[] = {
            {'M', "deng_7color_check"}, {'C', "deng_color_layout"}, {'P', "colorpallet_layout"},
            {'B', "deng_light_layout"}, {'S', "deng_speed_layout"}, {'F', "deng_fx_layout"}};
        for (const auto& [letter, name] : g)
            if (Enabled(name))
                s += letter;
        return s;
    }

    EditorWindow wnd;
    CLightControlUI* editor = nullptr;
};

// For each kind and mode, ShowModeControls must enable exactly the listed groups, both with one
// device and with several. The same-mode button shows only when the row allows it and several
// devices are present. Modes beyond a kind's table, such as mouse 11 or 200, enable no group.
// Kinds 3 and 7 give equal results for equal modes.
TEST_F(LightEditorTest, EachModeEnablesExactlyTheGroupsItUses) {
    struct Case {
        int kind, mode;
        const char* groups;
        bool sameMode;  // with several devices
    } cases[] = {
        // mouse
        {2, 0, "CPB", true},
        {2, 1, "MCPBS", true},
        {2, 2, "MCPBSF", false},
        {2, 3, "BS", true},
        {2, 4, "MCPBSF", false},
        {2, 5, "BS", false},
        {2, 6, "MCPBS", true},
        {2, 7, "MCPBS", true},
        {2, 8, "BS", false},
        {2, 9, "", false},
        {2, 10, "", true},
        {2, 11, "", false},
        {2, 200, "", false},
        // mouse pad and headset share one table
        {3, 0, "MCPBSF", false},
        {3, 1, "BS", true},
        {3, 2, "MCPBS", true},
        {3, 3, "CPB", true},
        {3, 4, "MCPBS", true},
        {3, 5, "", false},
        {3, 8, "", true},
        {3, 9, "", false},
        {7, 0, "MCPBSF", false},
        {7, 3, "CPB", true},
        {7, 7, "", false},
        // keyboard
        {1, 0, "", false},
        {1, 1, "MCPBSF", false},
        {1, 3, "MCPBSF", false},
        {1, 4, "BS", true},
        {1, 5, "MCPBS", true},
        {1, 6, "MCPB", true},
        {1, 12, "BSF", false},
        {1, 16, "MCPB", false},
        {1, 17, "BS", false},
        {1, 18, "BF", false},
        {1, 19, "", false},
        {1, 20, "CPB", false},
        {1, 23, "MCPBS", true},
        {1, 28, "", true},
        {1, 29, "MCPBF", false},
        {1, 30, "B", false},
        {1, 31, "", false},
    };
    for (const Case& c : cases) {
        for (uint8_t several : {0, 1}) {
            // The kind and the device count are set before ShowModeControls, because the button's
            // visibility is decided from them when the controls are shown.
            editor->SetLightKind(c.kind);
            editor->SetSeveralDevices(several);
            editor->ShowModeControls(c.kind, c.mode);
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode) +
                         " several " + std::to_string(several));
            EXPECT_EQ(Groups(), c.groups);
            // The effect layout stays enabled for every case, including the empty ones.
            EXPECT_TRUE(Enabled("lighteffect_layout"));
            EXPECT_EQ(Shown("deng_same_mode"), c.sameMode && several);
        }
    }
}

// Keyboard modes also switch the colour area, the speed row, the sub-mode and audio combos, and
// the custom layout. They relabel the two direction options with resource keys; for example, mode
// 21 swaps mode 12's up/down pair. The audio mode 29 moves the colour tabs to page 1.
TEST_F(LightEditorTest, KeyboardRowsSwitchAreasAndDirectionTexts) {
    struct Case {
        int mode;
        bool colorArea, speedShown, subMode, custom, audio;
        const char* fxl;
        const char* fxr;
    } cases[] = {
        {1, true, true, false, false, false, "light_set_right_to_left_text",
         "light_set_left_to_right_text"},
        {3, true, true, false, false, false, "light_set_clockwise_text",
         "light_set_anticlockwise_text"},
        {4, false, true, false, false, false, "light_set_right_to_left_text",
         "light_set_left_to_right_text"},
        {12, true, true, false, false, false, "light_set_down_to_up_text",
         "light_set_up_to_down_text"},
        {17, false, false, true, false, false, "light_set_right_to_left_text",
         "light_set_left_to_right_text"},
        {18, false, true, false, false, false, "light_set_outside_to_inside_text",
         "light_set_inside_to_outside_text"},
        {20, true, false, false, true, false, "light_set_right_to_left_text",
         "light_set_left_to_right_text"},
        {21, true, true, false, false, false, "light_set_up_to_down_text",
         "light_set_down_to_up_text"},
        {29, true, false, false, false, true, "light_set_right_to_left_text",
         "light_set_left_to_right_text"},
    };
    editor->SetLightKind(1);
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        editor->ShowModeControls(1, c.mode);
        EXPECT_EQ(Enabled("light_color_layout"), c.colorArea);
        EXPECT_EQ(Shown("deng_speed_layout"), c.speedShown);
        EXPECT_EQ(Shown("light_combo_ZZCCmodeSelectLayout"), c.subMode);
        EXPECT_EQ(Shown("lightcustom_layout"), c.custom);
        EXPECT_EQ(Shown("light_combo_AudiomodeSelectLayout"), c.audio);
        auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(editor->Item("light_color_tablayout"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->GetCurSel(), c.audio ? 1 : 0);
        EXPECT_EQ(editor->Item("deng_FXL_check")->GetRawText(), c.fxl);
        EXPECT_EQ(editor->Item("deng_FXR_check")->GetRawText(), c.fxr);
    }
}

TEST_F(LightEditorTest, NothingSelectedOrAnUnknownKindLeavesTheControlsAsTheyAre) {
    // Mouse mode 2 enables all six groups, so any later change would show in Groups().
    editor->ShowModeControls(2, 2);  // everything enabled
    const std::string before = Groups();
    // The index -1 (nothing selected) and kind 5, which has no table, are both ignored.
    editor->ShowModeControls(2, -1);
    EXPECT_EQ(Groups(), before);
    editor->ShowModeControls(5, 10);
    EXPECT_EQ(Groups(), before);
}

// SetLightInfo fills every control. The pump lets any queued notifications arrive before the
// check.
TEST_F(LightEditorTest, ShowingARecordSetsEveryControlWithoutNotifying) {
    editor->SetLightKind(2);
    LightInfo info;
    info.selectItem = 6;
    info.light = 3;
    info.speed = 1;
    info.fx = 0;
    info.multiColor = 1;
    info.red = 10;
    info.green = 200;
    info.blue = 255;
    wnd.notified.clear();
    editor->SetLightInfo(info);
    ui::PumpMessages(20);
    EXPECT_TRUE(wnd.notified.empty()) << wnd.notified.front();
    EXPECT_EQ(editor->GetModeIndex(), 6);
    EXPECT_EQ(editor->GetBrightness(), 3);
    EXPECT_EQ(editor->GetSpeed(), 1);
    EXPECT_EQ(editor->GetColorText(0), "10");
    EXPECT_EQ(editor->GetColorText(1), "200");
    EXPECT_EQ(editor->GetColorText(2), "255");
    // The palette colour packs alpha FF, then red, green and blue: 10, 200, 255 give 0xFF0AC8FF.
    EXPECT_EQ(editor->GetPaletteColor(), 0xFF0AC8FFu);
    EXPECT_EQ(editor->Item("deng_colordp_btn")->GetBkColor(), 0xFF0AC8FFu);
    EXPECT_TRUE(editor->GetMultiColor());
    auto* fxl = dynamic_cast<ui::COptionUI*>(editor->Item("deng_FXL_check"));
    auto* fxr = dynamic_cast<ui::COptionUI*>(editor->Item("deng_FXR_check"));
    // With fx 0 the right-hand direction option is selected and the left one cleared.
    EXPECT_FALSE(fxl->IsSelected());
    EXPECT_TRUE(fxr->IsSelected());
    EXPECT_EQ(Groups(), "MCPBS");

    // A mode index past the list (from a profile or a device code) keeps the selection.
    info.selectItem = 77;
    editor->SetLightInfo(info);
    EXPECT_EQ(editor->GetModeIndex(), 6);
}

TEST_F(LightEditorTest, HiddenModesKeepTheirIndex) {
    // A hidden mode stays in the combo as an invisible item, so item positions keep matching mode
    // indices. Selecting 2 reaches "c" even though "b" is hidden.
    editor->InitLightModes({"a", "b", "c"}, {true, false, true}, 4, 4);
    auto* combo = dynamic_cast<ui::CComboUI*>(editor->Item("light_combo_modeSelect"));
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_FALSE(combo->GetItemAt(1)->IsVisible());
    // The mode name is stored as user data and shown as resource text.
    EXPECT_EQ(combo->GetItemAt(2)->GetUserData(), "c");
    EXPECT_TRUE(combo->GetItemAt(2)->IsResourceText());
    EXPECT_EQ(combo->GetItemAt(2)->GetFixedHeight(), 30);
    editor->SelectMode(2);
    EXPECT_EQ(editor->GetModeIndex(), 2);
    auto* slider = dynamic_cast<ui::CSliderUI*>(editor->Item("deng_light_slider"));
    // The slider's maximum follows a 4 passed to InitLightModes.
    EXPECT_EQ(slider->GetMaxValue(), 4);
}

TEST_F(LightEditorTest, AudioColoursFollowTheColourType) {
    // mode 2, background (1,2,3); foreground (40,50,60) multi-colour on.
    const uint32_t first = 2 | 1u << 8 | 2u << 16 | 3u << 24;
    const uint32_t second = 40 | 50u << 8 | 60u << 16 | 1u << 24;
    // Colour type 1 shows the foreground, so the fields read 40, 50, 60, the button becomes
    // 0xFF28323C, and index 3 reads empty.
    editor->SetAudioLightInfo(first, second, 1);
    EXPECT_EQ(editor->GetAudioModeIndex(), 2);
    EXPECT_EQ(editor->GetLightAudioColor(0), "40");
    EXPECT_EQ(editor->GetLightAudioColor(2), "60");
    EXPECT_EQ(editor->GetLightAudioColor(3), "");
    EXPECT_EQ(editor->Item("deng_audiocolordp_btn")->GetBkColor(), 0xFF28323Cu);
    EXPECT_TRUE(Enabled("light_audiocolor_layout"));

    // Switching the option to the background: the next read stores type 0.
    dynamic_cast<ui::COptionUI*>(editor->Item("audio_BkColor_check"))->Selected(true, false);
    const auto v = editor->GetAudioLightInfo(0);
    EXPECT_EQ(v[2], 0u);
    EXPECT_EQ(v[0], first);
    EXPECT_EQ(v[1], second);
    editor->SetAudioLightInfo(v[0], v[1], 0);
    EXPECT_EQ(editor->GetLightAudioColor(0), "1");

    // Audio mode 3 disables the audio colour area.
    editor->SetAudioLightInfo(3, second, 0);
    EXPECT_FALSE(Enabled("light_audiocolor_layout"));
    EXPECT_FALSE(Enabled("audiocolorpallet_layout"));
}

// ParseColorComponent returns 0-255 and sets rewrite whenever the field's text must be replaced.
// Values over 255, including one too long for an integer, clamp to 255. Empty, non-digit, partly
// numeric and negative text read as 0. "007" keeps the value 7 but still asks for the canonical
// "7".
TEST(ColorComponentTest, ParsesSafelyAndClamps) {
    struct Case {
        const char* text;
        int value;
        bool rewrite;
    } cases[] = {
        {"0", 0, false},    {"255", 255, false}, {"17", 17, false},
        {"300", 255, true}, {"", 0, true},       {"abc", 0, true},
        {"12ab", 0, true},  {"-5", 0, true},     {"99999999999999999999", 255, true},
        {"007", 7, true},
    };
    for (const Case& c : cases) {
        bool rewrite = false;
        EXPECT_EQ(ParseColorComponent(c.text, rewrite), c.value) << c.text;
        EXPECT_EQ(rewrite, c.rewrite) << c.text;
    }
}

}  // namespace
