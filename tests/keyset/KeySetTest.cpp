// The key-assignment editor inside the shipped mouse page on the emulated mouse: every kind of
// function shown and built again, the edits' limits, the left-button guard, and save to device
// checked on the profile file and on the mouse's key image (slot k is bytes 3k..3k+2; the
// emulated mouse keeps key k's factory function in slot k).
#include <gtest/gtest.h>

#include "devices/MouseTestSupport.h"
#include "keyset/KeySetControl.h"
#include "macros/MacroFiles.h"
#include "macros/MacroLibrary.h"
#include "platform/JsonFile.h"
#include "ui/BasicControls.h"
#include "ui/ListControls.h"
#include "ui/ResourceManager.h"

using namespace dravik;

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class KeySetTest : public test::MouseFixture {
  protected:
    // Steps run in this order: the resource path before BuildXml so the page's sub-layouts load,
    // then the cable before ReadFromDevice, which must report 1, then StopPreview and the key
    // panel.
    void Open() {
        // The page's sub-layouts (lighting, keys) come from the skin beside the binaries.
        ui::CResourceManager::GetInstance().SetResourcePath(platform::ProgramFolder() / "skin");
        ASSERT_TRUE(BuildXml(
            ReadText(platform::ProgramFolder() / "skin" / "XML/DeviceXml/mousedevice.xml"), true));
        ASSERT_TRUE(AttachCable());
        ASSERT_EQ(device->ReadFromDevice(), 1);
        device->StopPreview();
        panel = device->KeyPanel();
        ASSERT_NE(panel, nullptr);
        // Each message the device shows is recorded as "key n", so tests compare the exact text
        // key and its number, for example "message_text_6 0".
        device->SetMessageSink([this](const std::string& key, int n) {
            told.push_back(key + " " + std::to_string(n));
        });
    }
    // Save to device as its button does it: the button is busy until the outcome arrives.
    int32_t SaveKeys() {
        // The checks inside run after SaveKeysToDevice has returned but before done is called, so
        // they see the save still in progress; once the outcome arrives the panel must no longer
        // be saving.
        const auto result = test::AwaitResult<int32_t>([&](auto done) {
            device->SaveKeysToDevice(done);
            EXPECT_TRUE(panel->Saving());
            EXPECT_FALSE(C("key_butt_prosave")->IsEnabled());
        });
        EXPECT_FALSE(panel->Saving());
        // INT32_MIN marks a save whose outcome never arrived, kept apart from 0 for success and
        // from the other codes the tests expect.
        return result.value_or(INT32_MIN);
    }
    // Two macros in the library, the second with `events` events.
    void AddMacros(size_t events) {
        // The library lives in the fixture's folder. The first macro is saved with two events
        // through the library, the second is written straight to its file under its guid with the
        // given event count, and RefreshPage makes the panel read the new names.
        CMacroLibrary library(folder);
        library.Load();
        ASSERT_TRUE(library.Add());
        ASSERT_TRUE(library.Add());
        ASSERT_EQ(library.SaveMacro(0, {{1, 1, true, 10}, {1, 1, false, 0}}), 0);
        std::vector<MacroEvent> many(events, MacroEvent{1, 1, true, 5});
        ASSERT_TRUE(WriteMacroFile(MacroFilePath(folder, library.Entries()[1].guid), "macro_2",
                                   library.Entries()[1].guid, many));
        device->RefreshPage();
    }
    // Uses EXPECT rather than ASSERT so it can return a value; a missing control is reported by
    // name and gives nullptr.
    ui::CControlUI* C(const std::string& name) {
        ui::CControlUI* c = panel->Item(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    int Sel(const std::string& combo) { return dynamic_cast<ui::CComboUI*>(C(combo))->GetCurSel(); }
    std::string KindData() {
        auto* combo = dynamic_cast<ui::CComboUI*>(C("keyset_function_combo"));
        return combo->GetItemAt(combo->GetCurSel())->GetUserData();
    }
    // Builds the notification the UI would send, with the named control as sender and w as wParam,
    // which Choose uses for the chosen index.
    void Notify(const std::string& type, const std::string& name, uint64_t w = 0) {
        ui::TNotifyUI msg;
        msg.sType = type;
        msg.pSender = C(name);
        msg.wParam = w;
        panel->OnNotify(msg);
    }
    // A user's choice in a combo.
    void Choose(const std::string& combo, int index) {
        // The selection is set first and only then announced, so the panel reads the new item when
        // it handles itemselect.
        dynamic_cast<ui::CComboUI*>(C(combo))->SelectItem(index, false, false);
        Notify("itemselect", combo, static_cast<uint64_t>(index));
    }
    void ChooseKind(int kind) {
        // Items are found by their user data, the kind number, not by position; the kind number is
        // also the index of the matching tab in function_switch_tablayout.
        auto* combo = dynamic_cast<ui::CComboUI*>(C("keyset_function_combo"));
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemAt(i)->GetUserData() == std::to_string(kind))
                return Choose("keyset_function_combo", i);
        FAIL() << "no item for kind " << kind;
    }
    void Type(const std::string& edit, const std::string& text) {
        // The panel reads an edit when it loses focus, so the text is set and then killfocus is
        // sent; any clamping shows in the edit's text afterwards.
        C(edit)->SetText(text);
        Notify("killfocus", edit);
    }
    // Gives key 1 (the right button) a function in the page and opens it.
    void OpenKeyWith(KeyFunction f) {
        // The function goes into the device's key list, not the profile file, and selecting key 1
        // then makes the panel show it.
        std::vector<KeyRecord> keys = device->GetKeys();
        keys[1].current.SetFunction(f);
        device->SetKeys(keys);
        ASSERT_EQ(device->SelectKey(1), COrvaneMouseDevice::KeySelect::Selected);
    }
    // The device's key list changes as soon as a choice is made in the panel, before any save.
    KeyFunction Current(int key = 1) { return device->GetKeys()[key].current.Function(); }
    int Option() { return panel->SelectedModifierOption(); }
    // Slot k of the mouse's key image is the three bytes from offset 3k, so key 1 is bytes 3 to 5.
    std::vector<uint8_t> Slot(int k) { return Area(sim::Area::Image, 3 * k, 3); }
    // Reads the profile file on disk, so it shows only what a save has written.
    int64_t Assignment(int key) {
        const Json::Value doc = platform::ReadJsonFile(device->Profile().GetProfilePath());
        return doc["Device"][0]["KeyList"][key]["Assignment"].asInt64();
    }

    CKeySetControlUI* panel = nullptr;
    std::vector<std::string> told;
};

// One row per function the editor must show: the kind it selects, the edit texts and combo items
// it fills, and the modifier option.
struct ShowCase {
    const char* what;
    KeyFunction f;
    int kind;
    std::vector<std::pair<const char*, std::string>> texts;  // edit → shown text
    std::vector<std::pair<const char*, int>> combos;         // combo → item
    int option;                                              // modifier option, -2: not checked
};

TEST_F(KeySetTest, EveryKindShowsAndBuildsTheSameFunction) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The library then holds two macros, so the macro cases can select indexes 0 and 1.
    ASSERT_NO_FATAL_FAILURE(AddMacros(3));
    // Worked case: tilt {0x11, 0x23, 0x85} shows delay 2 and speed 3 from the nibbles of 0x23, and
    // direction item 1 with count 5 from 0x85; wheel up {0x12, 0x45, 0x07} shows delay 4, speed 5
    // and count 7.
    const ShowCase cases[] = {
        {"tilt right",
         {0x11, 0x23, 0x85},
         2,
         {{"keyset_mouseswing_num_edit", "5"},
          {"keyset_mouseswing_delay_edit", "2"},
          {"keyset_mouseswing_speed_edit", "3"}},
         {{"keyset_mouseswing_combo", 1}},
         -2},
        {"tilt left",
         {0x11, 0xF0, 0x7F},
         2,
         {{"keyset_mouseswing_num_edit", "127"}},
         {{"keyset_mouseswing_combo", 0}},
         -2},
        {"wheel down 3",
         {0x12, 0x00, 0xFD},
         3,
         {{"keyset_mousewheel_num_edit", "3"}},
         {{"keyset_mousewheel_combo", 1}},
         -2},
        {"wheel up 7",
         {0x12, 0x45, 0x07},
         3,
         {{"keyset_mousewheel_num_edit", "7"},
          {"keyset_mousewheel_delay_edit", "4"},
          {"keyset_mousewheel_speed_edit", "5"}},
         {{"keyset_mousewheel_combo", 0}},
         -2},
        {"dpi cycle", {0x13, 0x03, 0x00}, 4, {}, {{"keyset_mousedpi_combo", 2}}, -2},
        {"fire",
         {0x14, 200, 9},
         5,
         {{"keyset_mousefire_interval_edit", "200"}, {"keyset_mousefire_num_edit", "9"}},
         {},
         -2},
        {"key A", {0x20, 0x00, 0x04}, 6, {}, {}, 0},
        {"LCtrl+A", {0x20, 0x01, 0x04}, 6, {}, {}, 1},
        {"LShift+F5", {0x20, 0x02, 0x3E}, 6, {}, {}, 2},
        {"LAlt+Tab", {0x20, 0x04, 0x2B}, 6, {}, {}, 3},
        {"LWin+D", {0x20, 0x08, 0x07}, 6, {}, {}, 4},
        {"media play", {0x30, 0xCD, 0x00}, 7, {}, {{"keyset_media_combo", 1}}, -2},
        {"mail", {0x30, 0x8A, 0x01}, 7, {}, {{"keyset_media_combo", 17}}, -2},
        {"system power", {0x40, 0x04, 0x00}, 8, {}, {{"keyset_system_combo", 2}}, -2},
        {"macro 2 mode 3",
         {0x70, 0x01, 0x03},
         9,
         {},
         {{"keyset_macro_combo", 1}, {"keyset_macro_over_combo", 3}},
         -2},
        {"macro 1 ten times",
         {0x71, 0x00, 10},
         9,
         {{"keyset_macro_cycle_edit", "10"}},
         {{"keyset_macro_combo", 0}, {"keyset_macro_over_combo", 4}},
         -2},
        {"recoil 4", {0x72, 0x03, 0x00}, 10, {}, {{"keyset_gunkey_combo", 3}}, -2},
        {"shortcut save", {0x20, 0x10, 0x16}, 11, {}, {{"keyset_combokey_combo", 3}}, -2},
        {"middle button", {0x10, 0x04, 0x00}, 1, {}, {{"keyset_mousekey_combo", 1}}, -2},
        {"factory function", {0x10, 0x02, 0x00}, 0, {}, {}, -2},
        {"none", {0x00, 0x00, 0x00}, 0, {}, {}, -2},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenKeyWith(c.f));
        EXPECT_TRUE(C("keyset_layout")->IsVisible());
        EXPECT_EQ(KindData(), std::to_string(c.kind));
        EXPECT_EQ(dynamic_cast<ui::CTabLayoutUI*>(C("function_switch_tablayout"))->GetCurSel(),
                  c.kind);
        for (const auto& [edit, text] : c.texts)
            EXPECT_EQ(C(edit)->GetText(), text) << edit;
        for (const auto& [combo, item] : c.combos)
            EXPECT_EQ(Sel(combo), item) << combo;
        // Checked only for keyboard-key rows: param1 0x01, 0x02, 0x04 and 0x08 select options 1 to
        // 4, and no modifier selects 0.
        if (c.option != -2) {
            EXPECT_EQ(Option(), c.option);
        }
        // The repeat-count layout is visible only for type 0x71, whose param2 is the count shown
        // in keyset_macro_cycle_edit.
        EXPECT_EQ(C("keyset_macro_cycle_layout")->IsVisible(), c.f.type == 0x71);
        // Built again from what is shown, the function comes back unchanged.
        const KeyFunction shown = c.kind == 0 ? device->GetKeys()[1].factory.Function() : c.f;
        EXPECT_EQ(panel->Build().current.Function(), shown);
    }
}

// Types with no editor page, such as 0x16, 0xA0, 0xD0 and 0x99, hide the whole editing area
// instead of showing another kind.
TEST_F(KeySetTest, FunctionsTheEditorCannotShowHideTheEditingArea) {
    ASSERT_NO_FATAL_FAILURE(Open());
    for (KeyFunction f : {KeyFunction{0x16, 0, 0}, KeyFunction{0x22, 0, 3}, KeyFunction{0x23, 0, 0},
                          KeyFunction{0xA0, 0x02, 0}, KeyFunction{0xD0, 0xA2, 1},
                          KeyFunction{0x15, 0, 0}, KeyFunction{0x99, 1, 2}}) {
        SCOPED_TRACE(static_cast<int>(f.type));
        ASSERT_NO_FATAL_FAILURE(OpenKeyWith(f));
        EXPECT_FALSE(C("keyset_layout")->IsVisible());
    }
    // A macro beyond the library shows no macro, and builds nothing until one is chosen.
    ASSERT_NO_FATAL_FAILURE(OpenKeyWith({0x70, 5, 0}));
    EXPECT_TRUE(C("keyset_layout")->IsVisible());
    EXPECT_EQ(Sel("keyset_macro_combo"), -1);
    EXPECT_EQ(panel->Build().current.Function(), (KeyFunction{0x70, 5, 0}));
}

// Each choice writes the key's function at once, and the save-to-device button is enabled only
// after the first change.
TEST_F(KeySetTest, ChoicesBuildTheirFunctionAndNumbersAreClampedToTheirFields) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(device->SelectKey(1), COrvaneMouseDevice::KeySelect::Selected);
    EXPECT_FALSE(C("key_butt_prosave")->IsEnabled());
    ChooseKind(2);
    Choose("keyset_mouseswing_combo", 1);
    Type("keyset_mouseswing_num_edit", "5");
    Type("keyset_mouseswing_delay_edit", "2");
    Type("keyset_mouseswing_speed_edit", "3");
    // Tilt right with count 5 sets bit 7 over 5 for 0x85, and delay 2 with speed 3 packs to 0x23.
    EXPECT_EQ(Current(), (KeyFunction{0x11, 0x23, 0x85}));
    EXPECT_TRUE(C("key_butt_prosave")->IsEnabled());
    // A count above 127 is 127 (the edit says so), never a set direction bit; tilting left.
    Choose("keyset_mouseswing_combo", 0);
    Type("keyset_mouseswing_num_edit", "200");
    // The delay is one nibble, so 99 becomes 15; with speed 3 param1 is 0xF3, and tilting left
    // leaves bit 7 clear in 0x7F.
    Type("keyset_mouseswing_delay_edit", "99");
    EXPECT_EQ(C("keyset_mouseswing_num_edit")->GetText(), "127");
    EXPECT_EQ(C("keyset_mouseswing_delay_edit")->GetText(), "15");
    EXPECT_EQ(Current(), (KeyFunction{0x11, 0xF3, 0x7F}));
    ChooseKind(3);
    Choose("keyset_mousewheel_combo", 1);
    Type("keyset_mousewheel_num_edit", "3");
    EXPECT_EQ(Current().param2, 0xFD);
    ChooseKind(5);
    // The fire interval is a byte, so 300 becomes 255, and text that is not a number becomes 0,
    // shown as "0".
    Type("keyset_mousefire_interval_edit", "300");
    Type("keyset_mousefire_num_edit", "x");
    EXPECT_EQ(Current(), (KeyFunction{0x14, 255, 0}));
    EXPECT_EQ(C("keyset_mousefire_num_edit")->GetText(), "0");
    // The keyboard page with nothing captured: type 0x20 with no key.
    ChooseKind(6);
    EXPECT_EQ(Current(), (KeyFunction{0x20, 0, 0}));
    EXPECT_EQ(device->GetKeys()[1].current.keyIndex, 1);
    // The list names it, and the profile data holds it (the file only on save).
    auto* list = dynamic_cast<ui::CListUI*>(C("keyset_key_list"));
    EXPECT_EQ(list->GetCount(), 11);
    EXPECT_EQ(list->GetCurSel(), 1);
    ChooseKind(7);
    Choose("keyset_media_combo", 7);
    EXPECT_EQ(Current(), (KeyFunction{0x30, 0xE2, 0x00}));
    // Default applies the factory function; revert shows what the key holds.
    Notify("click", "key_butt_keydefalut");
    EXPECT_EQ(Current(), (KeyFunction{0x10, 0x02, 0x00}));
    EXPECT_EQ(KindData(), "0");
}

TEST_F(KeySetTest, CaptureSetsTheKeyAndMapsRightModifiersOntoTheLeftOnes) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(device->SelectKey(1), COrvaneMouseDevice::KeySelect::Selected);
    ChooseKind(6);
    // Scan 0x1D with the extended flag is RCtrl; the editor stores it as the left modifier, option
    // 1 and param1 0x01, and clears the key byte.
    HookKeyRecord rctrl{0xA3, 0x1D, kKeyFlagExtended, 0, 0};
    panel->Capture(kMsgKeyDown, rctrl);
    EXPECT_EQ(Option(), 1);
    EXPECT_EQ(Current(), (KeyFunction{0x20, 0x01, 0x00}));
    // A plain key keeps the modifier already chosen and fills param2: A gives 0x04 beside 0x01.
    panel->Capture(kMsgKeyDown, HookKeyRecord{0x41, 0x1E, 0, 0, 0});  // A
    EXPECT_EQ(Current(), (KeyFunction{0x20, 0x01, 0x04}));
    EXPECT_FALSE(C("keyset_keyboard_text_edit")->GetText().empty());
    // Scan 0x36 is Right Shift only with the extended flag; without it, nothing.
    panel->Capture(kMsgKeyDown, HookKeyRecord{0, 0x36, 0, 0, 0});
    EXPECT_EQ(Current(), (KeyFunction{0x20, 0x01, 0x04}));
    // A new modifier replaces the old one and again clears the key: RShift gives option 2 and
    // {0x20, 0x02, 0x00}.
    panel->Capture(kMsgKeyDown, HookKeyRecord{0xA1, 0x36, kKeyFlagExtended, 0, 0});
    EXPECT_EQ(Option(), 2);
    EXPECT_EQ(Current(), (KeyFunction{0x20, 0x02, 0x00}));
    // Another page than the keyboard key's takes no capture.
    ChooseKind(8);
    const KeyFunction system = Current();
    panel->Capture(kMsgKeyDown, HookKeyRecord{0x41, 0x1E, 0, 0, 0});
    EXPECT_EQ(Current(), system);
}

// Without a selected key, the choices, both buttons and SetKey with an empty record leave the key
// list as it was; SelectKey ignores 11 and -1.
TEST_F(KeySetTest, WithoutASelectedKeyNothingIsWritten) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto before = device->GetKeys();
    EXPECT_FALSE(C("keyset_layout")->IsVisible());
    ChooseKind(7);
    Choose("keyset_media_combo", 2);
    Notify("click", "key_butt_keysave");
    Notify("click", "key_butt_keydefalut");
    device->SetKey(KeyRecord{});
    EXPECT_EQ(device->GetKeys(), before);
    EXPECT_EQ(device->SelectKey(11), COrvaneMouseDevice::KeySelect::Ignored);
    EXPECT_EQ(device->SelectKey(-1), COrvaneMouseDevice::KeySelect::Ignored);
    EXPECT_EQ(device->SelectedKey(), -1);
}

// Key 0 is refused while it is the mouse's only left button: the user is told message_text_6 with
// 0, and no key is selected.
TEST_F(KeySetTest, TheOnlyLeftButtonCannotBeOpened) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(device->SelectKey(0), COrvaneMouseDevice::KeySelect::LeftButtonKept);
    EXPECT_EQ(told, std::vector<std::string>{"message_text_6 0"});
    EXPECT_EQ(device->SelectedKey(), -1);
    // With a second left button either one opens.
    ASSERT_EQ(device->SelectKey(2), COrvaneMouseDevice::KeySelect::Selected);
    ChooseKind(1);
    // Making key 2 a left button, {0x10, 0x01, 0x00}, leaves a second one, so key 0 may now be
    // opened.
    Choose("keyset_mousekey_combo", 0);
    EXPECT_EQ(Current(2), (KeyFunction{0x10, 0x01, 0x00}));
    EXPECT_EQ(device->SelectKey(0), COrvaneMouseDevice::KeySelect::Selected);
}

TEST_F(KeySetTest, SaveToDeviceWritesTheProfileFileThenTheKeyImage) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Before any save, slot 1 holds the emulated mouse's factory right button.
    EXPECT_EQ(Slot(1), test::Hex("100200"));
    ASSERT_EQ(device->SelectKey(1), COrvaneMouseDevice::KeySelect::Selected);
    ChooseKind(7);
    Choose("keyset_media_combo", 1);     // play/pause
    // The choice changes the key list, but the file keeps the old assignment until the save.
    EXPECT_EQ(Assignment(1), 0x100200);  // not in the file before the save
    // One save writes the file and the key image; slot 0 stays as it was, the save button turns
    // off and nothing is told.
    EXPECT_EQ(SaveKeys(), 0);
    EXPECT_EQ(Assignment(1), 0x30CD00);
    EXPECT_EQ(Slot(1), test::Hex("30cd00"));
    EXPECT_EQ(Slot(0), test::Hex("100100"));
    EXPECT_FALSE(C("key_butt_prosave")->IsEnabled());
    EXPECT_TRUE(told.empty());

    // The mouse gone: the file still gets the keys, the failure is told, nothing is marked saved.
    ChooseKind(8);
    Choose("keyset_system_combo", 0);
    // With the mouse unplugged the file is still written, system item 0 as 0x400100, but the
    // failure is told and the save button stays enabled.
    mouse->Unplug();
    EXPECT_NE(SaveKeys(), 0);
    EXPECT_EQ(Assignment(1), 0x400100);
    EXPECT_EQ(told, std::vector<std::string>{"keyset_write_failed 0"});
    EXPECT_TRUE(C("key_butt_prosave")->IsEnabled());
}

TEST_F(KeySetTest, MacrosThatDoNotFitLeaveTheirKeysAtTheFactoryFunctionOnTheMouseOnly) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(AddMacros(65));
    ASSERT_NO_FATAL_FAILURE(OpenKeyWith({0x70, 0x01, 0x00}));
    // The second macro has 65 events and does not fit; the result is 65, not 0, and the user is
    // told message_text_16 with 1.
    EXPECT_EQ(SaveKeys(), 65);
    EXPECT_EQ(told, std::vector<std::string>{"message_text_16 1"});
    EXPECT_EQ(Assignment(1), 0x700100);       // the user's choice stays in the profile
    EXPECT_EQ(Slot(1), test::Hex("100200"));  // the mouse keeps the right button
    EXPECT_EQ(Current(), (KeyFunction{0x70, 0x01, 0x00}));
    EXPECT_TRUE(C("key_butt_prosave")->IsEnabled());

    // A macro that fits goes to the mouse as device macro 0.
    told.clear();
    // The first macro, with two events, fits: key 1 gets 0x71 0x00 0x05 in its slot, and the macro
    // area is written from offset 0.
    ASSERT_NO_FATAL_FAILURE(OpenKeyWith({0x71, 0x00, 0x05}));
    EXPECT_EQ(SaveKeys(), 0);
    EXPECT_EQ(Slot(1), test::Hex("710005"));
    EXPECT_EQ(Area(sim::Area::Macro, 0, 6), test::Hex("aa551e000100"));
}

TEST_F(KeySetTest, MacroListFollowsTheMacroEditor) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(AddMacros(2));
    ASSERT_NO_FATAL_FAILURE(OpenKeyWith({0x70, 0x01, 0x00}));
    panel->AddMacroName("third");
    EXPECT_EQ(panel->MacroNames(), (std::vector<std::string>{"macro_1", "macro_2", "third"}));
    EXPECT_EQ(Sel("keyset_macro_combo"), 1);
    panel->RenameMacroAt(1, "renamed");
    EXPECT_EQ(C("keyset_macro_combo")->GetText(), "renamed");
    // Removing an entry before the chosen one shifts the selection down by one; removing the
    // chosen one clears it to -1.
    panel->RemoveMacroAt(0);
    EXPECT_EQ(Sel("keyset_macro_combo"), 0);  // the chosen macro moved up
    panel->RemoveMacroAt(0);
    EXPECT_EQ(Sel("keyset_macro_combo"), -1);
    panel->RemoveMacroAt(7);  // out of range: nothing
    EXPECT_EQ(panel->MacroNames(), std::vector<std::string>{"third"});
    // Waits up to 10000 ms for the device worker to finish the save before the test ends.
    EXPECT_TRUE(panel->SaveToDevice());
    EXPECT_TRUE(device->Worker().WaitIdle(10000));
}

}  // namespace
