/*
 * Prepares the keyboard tests in a fixed order: SetUp clears and refills the control factory,
 * writes a profile into the user folder and plugs an emulated keyboard into the simulated bus.
 * Build parses a one-control window, hands ownership to a paint manager or a unique_ptr, and then
 * configures and initialises the page. The attach helpers link the page by cable or through a
 * receiver, and Settle drains the worker and the message queue.
 */
#pragma once
// A keyboard page on the virtual bus for the keyboard tests: a user folder with a hand-written
// profile, an emulated keyboard (cable, and its receiver sharing its memory) and a page built
// from layout text.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/ControlRegistry.h"
#include "devices/OrvaneKeyboardDevice.h"
#include "platform/Folders.h"
#include "sim/SimTestBus.h"
#include "support/TempDir.h"
#include "ui/DialogBuilder.h"
#include "ui/PaintManager.h"

namespace dravik::test {

// Mode 1 (wave), bright, speed 2, red, multi-colour; repeat 20, delay 1, polling 3.
inline const char* kKeyboardProfileJson = R"({"Device":[{
 "LightInfo":{"SelectItem":1,"Light":4,"Speed":2,"Fx":1,"MultiColor":1,"Red":255,"Green":0,"Blue":0,
  "ZZCCLedMode":0,"CustomGroup":0,"OldLedmode":0},
 "SystemStages":{"Repeat":20,"RepeatDelay":1,"Key6Flag":0,"PollingRate":3,"WFlag":0,"WinFlag":0},
 "CustomLightMode":{"CustomLightModeGroupIndex":0,"LightColorInfo":[]}
}]})";

// Routes every tag the dialog builder meets to CreateMainLayoutControl, passing no parent.
class KeyboardBuilder : public ui::IDialogBuilderCallback {
  public:
    ui::CControlUI* CreateControl(const std::string& tag) override {
        return CreateMainLayoutControl(tag, nullptr);
    }
};

class KeyboardFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clearing before registering keeps classes registered by an earlier test out of this
        // test's factory.
        ui::CControlFactory::GetInstance().Clear();
        RegisterControlClasses();
        folder = platform::UserDataFolder("keyboard");
        std::filesystem::create_directories(folder);
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before any page is built.
        std::ofstream(folder / "default.Json") << kKeyboardProfileJson;
        keyboard = sim.Plug("keyboard");
    }
    void TearDown() override {
        // Only the raw pointer is cleared here; the unique_ptrs below then release what they hold,
        // owned before pm.
        if (pm && device)
            device = nullptr;  // owned by the paint manager
        owned.reset();
        pm.reset();
        ui::CControlFactory::GetInstance().Clear();
    }

    COrvaneKeyboardDevice* Build(const std::string& inner = "", bool manager = false) {
        KeyboardBuilder callback;
        ui::CDialogBuilder builder;
        auto* root = builder.CreateFromText(
            "<Window><OrvaneKeyboardDevice>" + inner + "</OrvaneKeyboardDevice></Window>",
            &callback);
        device = dynamic_cast<COrvaneKeyboardDevice*>(root);
        // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
        // returning void; on a failed cast the parsed tree is deleted and null is returned.
        EXPECT_NE(device, nullptr) << builder.LastError();
        if (!device) {
            delete root;
            return nullptr;
        }
        if (manager) {
            pm = std::make_unique<ui::CPaintManagerUI>();
            pm->AttachDialog(device);
        } else {
            owned.reset(device);
        }
        // InitPage runs only after the layout, counts, kind, device entry, selection and light
        // library are set.
        device->SetPageLayout("XML\\DeviceXml\\keyboarddevice.xml");
        device->SetKeyCount(170);
        device->SetLightCount(170);
        device->SetKindName("keyboard");
        device->SetDeviceEntry(SupportedDevices()[0]);
        device->SelectDevice(0);
        device->SetLightLibraryName("kelvo_light");
        device->InitPage();
        return device;
    }

    bool AttachCable() { return device->Link().Attach(sim.CommandPath(*keyboard), false); }
    bool AttachReceiver() {
        // The receiver shares the keyboard's memory, so bytes written through it show up in Area
        // and Put, which always go through the keyboard.
        receiver = sim.Plug("keyboard-receiver", keyboard->Memory());
        return receiver && device->Link().Attach(sim.CommandPath(*receiver), true);
    }
    sim::SimDevice& Active() { return receiver ? *receiver : *keyboard; }
    std::vector<uint8_t> Area(sim::Area area, size_t from, size_t count) {
        auto bytes = keyboard->Memory()->Bytes(area);
        return {bytes.begin() + from, bytes.begin() + from + count};
    }
    void Put(sim::Area area, size_t at, const std::vector<uint8_t>& bytes) {
        keyboard->Memory()->Write(area, at, bytes.data(), bytes.size());
    }
    // Lets the keyboard's worker finish what is queued, then runs what its jobs posted back.
    void Settle() {
        // Waits up to 10000 ms for the worker, then pumps three times rather than once so messages
        // posted by earlier handlers also get a turn.
        EXPECT_TRUE(device->Worker().WaitIdle(10000));
        for (int i = 0; i < 3; ++i)
            ui::PumpMessages(0);
    }

    // Declared first, so it is constructed before and destroyed after every other member.
    IsolatedXdg xdg;
    SimTestBus sim;
    std::filesystem::path folder;
    std::shared_ptr<sim::SimDevice> keyboard, receiver;
    std::unique_ptr<ui::CPaintManagerUI> pm;
    std::unique_ptr<COrvaneKeyboardDevice> owned;
    COrvaneKeyboardDevice* device = nullptr;
};

}  // namespace dravik::test
