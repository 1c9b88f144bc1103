// The mouse performance page built from the shipped layout: every control is there with real
// labels in both languages, and every handler changes the profile and the emulated mouse's
// settings block (block 0 of the profile space; offsets by hand from the block layout).
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "devices/MouseTestSupport.h"
#include "platform/Folders.h"
#include "profiles/MouseProfiledata.h"
#include "ui/BasicControls.h"
#include "ui/ListControls.h"

using namespace dravik;
using dravik::test::Hex;

namespace {

// A missing or unreadable file leaves the stream failed, so this returns an empty string rather
// than throwing; the label checks below then fail on the key count instead of crashing.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path SkinFile(const std::string& name) {
    return platform::ProgramFolder() / "skin" / name;
}

std::string N(const char* prefix, int i) {
    return prefix + std::to_string(i);
}

// Each test starts with Open(), then drives handlers through Notify and reads the emulated mouse's
// profile area back. Settings-block offsets used here: 11 polling, 12 active stage, 14 + 9 × stage
// for the 9-byte stage records, 77–80 sleep values, 81 debounce, 82–84 the three two-way options.
class MousePageTest : public test::MouseFixture {
  protected:
    // The shipped page on the emulated mouse, read as on arrival.
    void Open() {
        // These are ASSERTs inside a void helper, so a failure only returns from Open(); that is
        // why every test wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(BuildXml(ReadText(SkinFile("XML/DeviceXml/mousedevice.xml")), true));
        ASSERT_TRUE(AttachCable());
        ASSERT_EQ(device->ReadFromDevice(), 1);
        device->StopPreview();
    }
    template <class T = ui::CControlUI>
    T* C(const std::string& name) {
        // A control that is missing, or that is of a different type than T, yields null here and
        // is reported as a non-fatal failure tagged with its name.
        auto* c = dynamic_cast<T*>(pm->FindControl(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Notify(const std::string& type, const std::string& name) {
        ui::TNotifyUI msg;
        msg.sType = type;
        msg.pSender = C(name);
        // The trailing number picks the stage or option: "DPI_slider_2" reaches the device as
        // prefix "DPI_slider_" and number 2.
        const auto [prefix, number] = SplitNumber(name);
        device->OnPageNotify(msg, prefix, number);
        // The device is written on its worker and the file a moment later: the checks look at
        // the state once both have settled.
        EXPECT_TRUE(device->Worker().WaitIdle(5000));
        device->FlushPendingSaves();
    }
    // Peels trailing digits off the name. "polling_rate_option_3" gives {"polling_rate_option_",
    // 3}, and a name without digits, such as "mouse_option_layout", gives the whole name and -1.
    static std::pair<std::string, int> SplitNumber(const std::string& name) {
        size_t start = name.size();
        while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
            --start;
        if (start == name.size())
            return {name, -1};
        return {name.substr(0, start), std::stoi(name.substr(start))};
    }
    void Choose(const std::string& combo, int index) {
        // The control state is changed first and the handler is then run explicitly through
        // Notify, so each test decides exactly which notification the device sees.
        C<ui::CComboUI>(combo)->SelectItem(index, false, false);
        Notify("itemselect", combo);
    }
    void Pick(const std::string& option) {
        C<ui::COptionUI>(option)->Selected(true, false);
        Notify("selectchanged", option);
    }
    uint8_t Block(size_t offset) { return Area(sim::Area::Profile, offset, 1)[0]; }
    // Stage i occupies profile bytes 14 + 9 × i onward: stage 0 is at 14..22 and stage 6 at
    // 68..76, which ends just before the first sleep byte at 77.
    std::vector<uint8_t> Stage(int i) { return Area(sim::Area::Profile, 14 + 9 * i, 9); }
};

TEST_F(MousePageTest, LayoutHasEveryControlAndEveryLabelInBothLanguages) {
    ASSERT_NO_FATAL_FAILURE(Open());
    std::vector<std::string> names = {
        "Anti_Shake_combo_timeSelect", "ble_sleep1_combo",        "ble_sleep2_combo",
        "device_sleep1_combo",         "device_sleep2_combo",     "double_click_slider",
        "pointer_speed_slider",        "pointer_precision_check", "scrolls_page_check",
        "scroll_speed_slider",         "windowdeviceset_0",       "windowdeviceset_1",
        "kelvo_DPI_slider_0",          "kelvo_DPI_edit_0",        "mouse_option_layout"};
    // Per-stage controls exist for all seven stages, whether or not the profile uses them.
    for (int i = 0; i < 7; ++i)
        for (const char* p : {"DPI_layout_", "DPI_enable_check_", "DPI_select_check_",
                              "DPI_slider_", "DPI_edit_", "DPI_color_option_"})
            names.push_back(N(p, i));
    for (int n = 0; n < 4; ++n)
        names.push_back(N("polling_rate_option_", n));
    for (int n = 0; n < 2; ++n)
        for (const char* p :
             {"Silent_Altitude_option_", "Linear_Calibration_option_", "Ripple_option_"})
            names.push_back(N(p, n));
    for (int n = 0; n < 3; ++n)
        names.push_back(N("mouse_device_seting_option_", n));
    for (const auto& n : names)
        C(n);

    const std::string layout = ReadText(SkinFile("XML/DeviceXml/mousedevice.xml"));
    const std::string en = ReadText(SkinFile("lan_en.xml"));
    const std::string cn = ReadText(SkinFile("lan_cn.xml"));
    // Only labels written as text="KEY" immediately followed by resourcetext="true" are collected,
    // and each one is a key that both language files must define.
    std::regex keyed("text=\"([A-Za-z0-9_]+)\" resourcetext=\"true\"");
    std::set<std::string> keys;
    for (std::sregex_iterator it(layout.begin(), layout.end(), keyed), end; it != end; ++it)
        keys.insert((*it)[1]);
    // This guards against a vacuous pass: if the pattern stopped matching the layout, the loop
    // below would check nothing.
    EXPECT_GT(keys.size(), 40u);
    for (const auto& k : keys) {
        EXPECT_NE(en.find("key=\"" + k + "\""), std::string::npos) << k;
        EXPECT_NE(cn.find("key=\"" + k + "\""), std::string::npos) << k;
    }
}

TEST_F(MousePageTest, PageShowsTheProfileAndTheSensorsDpi) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Sensor 0x3104 (the emulated mouse): sliders 0..104.
    EXPECT_EQ(C<ui::CSliderUI>("DPI_slider_0")->GetMaxValue(), 104);
    // Per the note on the next line, codes map as 100 × code − 2400 in this range, so the slider's
    // top code 104 would show 8000.
    EXPECT_EQ(C("DPI_edit_0")->GetText(), "400");
    EXPECT_EQ(C("DPI_edit_2")->GetText(), "1600");
    EXPECT_EQ(C("DPI_edit_3")->GetText(), "3200");  // code 56: 100 x 56 - 2400
    EXPECT_TRUE(C<ui::COptionUI>("DPI_select_check_1")->IsSelected());
    // Stage 1 is the active one, so its enable box is disabled and cannot be cleared.
    EXPECT_FALSE(C("DPI_enable_check_1")->IsEnabled());  // the active stage stays on
    EXPECT_FALSE(C<ui::COptionUI>("DPI_enable_check_3")->IsSelected());
    EXPECT_FALSE(C("DPI_layout_3")->IsEnabled());
    // The stored colour is shown with an opaque 0xFF alpha byte added in front.
    EXPECT_EQ(C("DPI_color_option_2")->GetBkColor(), 0xFF0000FFu);
    // Polling 3, debounce 2, sleep 1 / 10 minutes: the emulated mouse's block wins.
    EXPECT_TRUE(C<ui::COptionUI>("polling_rate_option_3")->IsSelected());
    EXPECT_EQ(C<ui::CComboUI>("Anti_Shake_combo_timeSelect")->GetCurSel(), 2);
    EXPECT_EQ(C<ui::CComboUI>("ble_sleep1_combo")->GetCurSel(), 0);
    EXPECT_EQ(C<ui::CComboUI>("ble_sleep2_combo")->GetCurSel(), 1);
    EXPECT_TRUE(C<ui::COptionUI>("Silent_Altitude_option_1")->IsSelected());
}

TEST_F(MousePageTest, DpiChangesStoreTheSensorsCode) {
    // The two info bytes form the sensor id low byte first: 0x25 then 0x89 reads as 0x8925.
    SetInfoByte(9, 0x25);  // sensor 0x8925
    SetInfoByte(10, 0x89);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(C<ui::CSliderUI>("DPI_slider_2")->GetMaxValue(), 149);
    C<ui::CSliderUI>("DPI_slider_2")->SetValue(99);
    // A drag notification only updates the edit box; the stage byte keeps its loaded 26 until a
    // "valuechanged" arrives.
    Notify("movevaluechanged", "DPI_slider_2");
    EXPECT_EQ(C("DPI_edit_2")->GetText(), "5000");
    EXPECT_EQ(Stage(2)[2], 26);  // display only
    C<ui::CSliderUI>("DPI_slider_2")->SetValue(100);
    Notify("valuechanged", "DPI_slider_2");
    EXPECT_EQ(C("DPI_edit_2")->GetText(), "5100");
    // Code 100 (0x64) is written to both bytes 2 and 3 of the stage record, which is why the saved
    // profile reads dpiX back as 0x6464.
    EXPECT_EQ(Stage(2), Hex("01 00 64 64 1a 00 00 00 ff"));

    CMouseProfiledata saved;
    saved.LoadProfile(folder / "default.Json");
    EXPECT_EQ(saved.ReadDpiStages()[2].dpiX, 0x6464);
}

TEST_F(MousePageTest, TypedDpiIsConvertedClampedAndShownAsStored) {
    ASSERT_NO_FATAL_FAILURE(Open());  // sensor 0x3104
    struct Case {
        const char* typed;
        const char* shown;
        std::vector<uint8_t> codeBytes;
    } cases[] = {{"425", "400", {0x01, 0x00}},
                 {"3000", "3000", {0x36, 0x00}},
                 {"", "200", {0x00, 0x00}},
                 {"99999999999999999999", "8000", {0x68, 0x00}},  // clamped to code 104
                 {"2600", "2600", {0x2E, 0x00}}};
    // The cases run in order on the same edit box, so each one starts from the value the previous
    // case stored.
    for (const auto& c : cases) {
        C("DPI_edit_0")->SetText(c.typed);
        Notify("killfocus", "DPI_edit_0");
        EXPECT_EQ(C("DPI_edit_0")->GetText(), c.shown) << c.typed;
        const auto stage = Stage(0);
        // Traced: "3000" becomes code 0x36 = 54, and 100 × 54 − 2400 = 3000. "425" rounds down to
        // code 1, shown as 400, and the over-long input is clamped instead of overflowing.
        EXPECT_EQ((std::vector<uint8_t>{stage[2], stage[3]}), c.codeBytes) << c.typed;
    }
}

TEST_F(MousePageTest, EveryStageHandlerExtendsTheStageListFirst) {
    ASSERT_NO_FATAL_FAILURE(Open());  // the profile has four stages
    // Stage 6 lies beyond the profile's four stages, so the handler must first grow the stage list
    // to seven entries before it writes byte 0 of record 6.
    C<ui::COptionUI>("DPI_enable_check_6")->Selected(true, false);
    Notify("selectchanged", "DPI_enable_check_6");
    EXPECT_EQ(device->GetStages().size(), 7u);
    EXPECT_EQ(Stage(6)[0], 1);
    EXPECT_TRUE(C("DPI_layout_6")->IsEnabled());

    // The chooser stands in for the colour dialog: it reports success with 0x123456, and the
    // record of stage 5 gets those bytes at offsets 6..8 while it stays disabled.
    device->SetColorChooser([](uint32_t, uint32_t& chosen) {
        chosen = 0x123456;
        return true;
    });
    Notify("click", "DPI_color_option_5");
    EXPECT_EQ(C("DPI_color_option_5")->GetBkColor(), 0xFF123456u);
    EXPECT_EQ(Stage(5), Hex("00 00 00 00 00 00 12 34 56"));

    // Selecting a stage stores every slider's code, stage 4 included.
    C<ui::CSliderUI>("DPI_slider_4")->SetValue(30);
    Pick("DPI_select_check_4");
    EXPECT_EQ(Block(12), 4);
    EXPECT_EQ(Stage(4)[2], 30);
    EXPECT_FALSE(C<ui::COptionUI>("DPI_select_check_1")->IsSelected());
}

TEST_F(MousePageTest, LastEnabledStageCannotBeSwitchedOff) {
    ASSERT_NO_FATAL_FAILURE(Open());  // stages 0..2 on, stage 1 active
    // Stages 0 and 2 are cleared one after another, which leaves stage 1 as the only enabled
    // stage.
    for (int i : {0, 2}) {
        C<ui::COptionUI>(N("DPI_enable_check_", i))->Selected(false, false);
        Notify("selectchanged", N("DPI_enable_check_", i));
    }
    EXPECT_EQ(Stage(0)[0], 0);
    EXPECT_EQ(Stage(2)[0], 0);
    EXPECT_TRUE(C<ui::COptionUI>("DPI_enable_check_1")->IsSelected());
    // The last enabled stage is also the active one here, so its box stays checked and locked.
    EXPECT_FALSE(C("DPI_enable_check_1")->IsEnabled());
}

TEST_F(MousePageTest, OptionGroupsAndCombosWriteTheirBlockBytes) {
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case {
        const char* option;
        size_t offset;
        uint8_t value;
    } cases[] = {{"polling_rate_option_1", 11, 1},       {"Silent_Altitude_option_0", 82, 0},
                 {"Linear_Calibration_option_1", 83, 1}, {"Ripple_option_1", 84, 1},
                 {"polling_rate_option_3", 11, 3},       {"Ripple_option_0", 84, 0}};
    for (const auto& c : cases) {
        Pick(c.option);
        EXPECT_EQ(Block(c.offset), c.value) << c.option;
    }
    // The debounce combo writes its item index directly: item 4 becomes byte 81 = 4.
    Choose("Anti_Shake_combo_timeSelect", 4);
    EXPECT_EQ(Block(81), 4);
    struct Sleep {
        const char* combo;
        int item;
        size_t offset;
        uint8_t number;
    } sleeps[] = {{"ble_sleep1_combo", 2, 77, 3},
                  {"ble_sleep2_combo", 4, 78, 60},
                  {"device_sleep1_combo", 3, 79, 5},
                  {"device_sleep2_combo", 3, 80, 30}};
    for (const auto& s : sleeps) {
        Choose(s.combo, s.item);
        EXPECT_EQ(Block(s.offset), s.number) << s.combo;
    }
    CMouseProfiledata saved;
    saved.LoadProfile(folder / "default.Json");
    const auto w = saved.ReadMouseSettings();
    EXPECT_EQ(w.bleSleep2, 60);
    EXPECT_EQ(w.keyDebounceTime, 4);
}

TEST_F(MousePageTest, PollingValueOutsideTheOptionsShowsTheFirstButIsWrittenAsStored) {
    const uint8_t polling = 4;
    // A polling value of 4 matches none of the four options and is written straight into the mouse
    // before the page is read.
    mouse->Memory()->Write(sim::Area::Profile, 11, &polling, 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(C<ui::COptionUI>("polling_rate_option_0")->IsSelected());
    Pick("Linear_Calibration_option_1");
    // Rewriting the block for an unrelated option keeps the stored polling 4 instead of replacing
    // it with the displayed option 0.
    EXPECT_EQ(Block(11), 4);
}

TEST_F(MousePageTest, PointerValuesStayInTheProfileOnly) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Requests are cleared after Open, so any request seen afterwards would have come from the
    // pointer handlers.
    mouse->ClearRequests();
    C<ui::CSliderUI>("double_click_slider")->SetValue(700);
    Notify("valuechanged", "double_click_slider");
    C<ui::CSliderUI>("scroll_speed_slider")->SetValue(7);
    C<ui::COptionUI>("scrolls_page_check")->Selected(true, false);
    // A scroll-speed change clears scroll-by-page even though that box was just checked.
    Notify("valuechanged", "scroll_speed_slider");  // clears scroll-by-page
    EXPECT_FALSE(C<ui::COptionUI>("scrolls_page_check")->IsSelected());
    C<ui::COptionUI>("pointer_precision_check")->Selected(false, false);
    Notify("selectchanged", "pointer_precision_check");
    EXPECT_EQ(mouse->Requests().size(), 0u);
    CMouseProfiledata saved;
    saved.LoadProfile(folder / "default.Json");
    const auto w = saved.ReadMouseSettings();
    EXPECT_EQ(w.doubleClickTime, 700);
    EXPECT_EQ(w.wheelScrollLines, 7);
    EXPECT_EQ(w.scrollPage, 0);
    EXPECT_EQ(w.pointerPrecision, 0);
}

TEST_F(MousePageTest, MirrorDpiPairAndSettingsTabs) {
    ASSERT_NO_FATAL_FAILURE(Open());
    C("kelvo_DPI_edit_0")->SetText("7000");
    Notify("killfocus", "kelvo_DPI_edit_0");
    // 7000 is above the range of this pair and is clamped to 6500; both the edit box and the
    // slider show the clamped value.
    EXPECT_EQ(C("kelvo_DPI_edit_0")->GetText(), "6500");
    EXPECT_EQ(C<ui::CSliderUI>("kelvo_DPI_slider_0")->GetValue(), 6500);
    C<ui::CSliderUI>("kelvo_DPI_slider_0")->SetValue(1234);
    Notify("movevaluechanged", "kelvo_DPI_slider_0");
    EXPECT_EQ(C("kelvo_DPI_edit_0")->GetText(), "1234");

    auto* tabs = C<ui::CTabLayoutUI>("mouse_device_seting_layout");
    device->SelectSettingsTab(2);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_TRUE(C<ui::COptionUI>("mouse_device_seting_option_2")->IsSelected());
    EXPECT_FALSE(C<ui::COptionUI>("mouse_device_seting_option_0")->IsSelected());
    // A tab index outside the tabs falls back to tab 0.
    device->SelectSettingsTab(9);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // Function page 4 selects the performance page and checks settings option 1.
    device->SelectFunctionPage(4);
    EXPECT_EQ(tabs->GetCurSel(), kMousePerformancePage);
    EXPECT_TRUE(C<ui::COptionUI>("mouse_device_seting_option_1")->IsSelected());
    EXPECT_TRUE(C("mouse_option_layout")->IsVisible());
    // The pointer tab has a page of its own, which none of the performance tabs shows.
    device->SelectFunctionPage(5);
    EXPECT_EQ(tabs->GetCurSel(), kMousePointerPage);
    EXPECT_FALSE(C("mouse_option_layout")->IsVisible());
    EXPECT_TRUE(C("pointer_speed_slider")->IsEffectivelyVisible());
    EXPECT_FALSE(C("Anti_Shake_combo_timeSelect")->IsEffectivelyVisible());
    // Going back to a performance tab swaps which of the two controls can be seen.
    device->SelectSettingsTab(2);
    EXPECT_FALSE(C("pointer_speed_slider")->IsEffectivelyVisible());
    EXPECT_TRUE(C("Anti_Shake_combo_timeSelect")->IsEffectivelyVisible());
}

}  // namespace
