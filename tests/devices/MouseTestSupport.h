/*
 * Sets up a mouse page on the virtual bus for the mouse tests. SetUp writes the profile text into
 * the mouse user folder and plugs an emulated mouse. Build or BuildXml then turns layout text into
 * a COrvaneMouseDevice, configures it and calls InitPage. Only after that can AttachCable or
 * AttachReceiver open its link, and Settle, Area and SetInfoByte inspect the outcome. The page
 * belongs to the paint manager when one is requested and to owned otherwise, and TearDown releases
 * whichever of the two holds it.
 */
#pragma once
// A mouse page on the virtual bus for the mouse tests: a user folder with a hand-written
// profile, an emulated mouse (cable, and its receiver sharing its memory) and a page built from
// layout text.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/ControlRegistry.h"
#include "devices/OrvaneMouseDevice.h"
#include "platform/Folders.h"
#include "sim/SimTestBus.h"
#include "support/AwaitResult.h"
#include "support/TempDir.h"
#include "ui/DialogBuilder.h"
#include "ui/PaintManager.h"

namespace dravik::test {

// Four DPI stages (codes 1, 10, 26, 56 of sensor 0x3104), active stage 1, polling 2, lift-off 1,
// eleven factory keys.
inline const char* kMouseProfileJson = R"({"Device":[{
 "DPIStages":{"StageActive":1,"StageDPIs":[
  {"StageActive":1,"StageXY":0,"StageDPIX":1,"StageDPIY":1,"StageColorR":255,"StageColorG":0,"StageColorB":0},
  {"StageActive":1,"StageXY":0,"StageDPIX":10,"StageDPIY":10,"StageColorR":0,"StageColorG":255,"StageColorB":0},
  {"StageActive":1,"StageXY":0,"StageDPIX":26,"StageDPIY":26,"StageColorR":0,"StageColorG":0,"StageColorB":255},
  {"StageActive":0,"StageXY":0,"StageDPIX":56,"StageDPIY":56,"StageColorR":1,"StageColorG":2,"StageColorB":3}]},
 "KeyList":[
  {"Assignment":1048832,"DefaultAssignment":1048832},{"Assignment":1049088,"DefaultAssignment":1049088},
  {"Assignment":1049600,"DefaultAssignment":1049600},{"Assignment":1052672,"DefaultAssignment":1052672},
  {"Assignment":1050624,"DefaultAssignment":1050624},{"Assignment":1245440,"DefaultAssignment":1245440},
  {"Assignment":1245696,"DefaultAssignment":1245696},{"Assignment":1245952,"DefaultAssignment":1245952},
  {"Assignment":10492672,"DefaultAssignment":10492672},{"Assignment":1478657,"DefaultAssignment":1478657},
  {"Assignment":1341442,"DefaultAssignment":1341442}],
 "LightInfo":{"SelectItem":0,"Light":4,"Speed":2,"Fx":0,"MultiColor":0,"Red":255,"Green":0,"Blue":0},
 "ReportStages":{"StageActive":2,"SilentAltitude":1,"Linear_Calibration":0,"Ripple":0,
  "ble_sleep1":1,"ble_sleep2":10,"device_sleep1":1,"device_sleep2":10,"key_debounce_time":2},
 "SystemStages":{"DoubleClickTime":500,"MouseSpeed":10,"PointerPrecision":1,"ScorllPage":0,"WheelScorlllinse":3}
}]})";

class MouseBuilder : public ui::IDialogBuilderCallback {
  public:
    // Every tag goes to CreateMainLayoutControl with a null second argument, so this builder adds
    // no controls of its own.
    ui::CControlUI* CreateControl(const std::string& tag) override {
        return CreateMainLayoutControl(tag, nullptr);
    }
};

// The picture page of the mouse layout: eleven keys and fifteen LEDs, in the settings tabs.
inline std::string MousePicturePage(const std::string& extra = "") {
    // This yields buttons key_0 to key_10 followed by light_0 to light_14, with extra placed
    // inside the panel after them. The counts match SetKeyCount(11) and SetLightCount(15) in
    // BuildXml.
    std::string xml = "<HorizontalLayout><SelectPanel name=\"mouse_device_key_light\">";
    for (int i = 0; i < 11; ++i)
        xml += "<DeviceKeyButton name=\"key_" + std::to_string(i) + "\"/>";
    for (int i = 0; i < 15; ++i)
        xml += "<DeviceKeyButton name=\"light_" + std::to_string(i) + "\"/>";
    return xml + extra + "</SelectPanel></HorizontalLayout>";
}

class MouseFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The factory is cleared before registering and cleared again in TearDown, so no control
        // classes carry over from one test to the next.
        ui::CControlFactory::GetInstance().Clear();
        RegisterControlClasses();
        folder = platform::UserDataFolder("mouse");
        std::filesystem::create_directories(folder);
        // The profile is written before any test calls Build, so it is already in the folder when
        // the page initialises.
        std::ofstream(folder / "default.Json") << kMouseProfileJson;
        mouse = sim.Plug("mouse");
    }
    void TearDown() override {
        // Only the raw pointer is dropped here. With a paint manager, owned is empty and
        // pm.reset() deletes the page, so the page is deleted exactly once.
        if (pm && device)
            device = nullptr;  // owned by the paint manager
        owned.reset();
        pm.reset();
        ui::CControlFactory::GetInstance().Clear();
    }

    // Builds the page from the settings-tab pages given (the picture page first).
    COrvaneMouseDevice* Build(const std::string& pages = MousePicturePage(), bool manager = false) {
        return BuildXml(
            "<Window><OrvaneMouseDevice><TabLayout name=\"mouse_device_seting_layout\">" + pages +
                "</TabLayout></OrvaneMouseDevice></Window>",
            manager);
    }
    // The whole page layout as text.
    COrvaneMouseDevice* BuildXml(const std::string& xml, bool manager) {
        MouseBuilder callback;
        ui::CDialogBuilder builder;
        auto* root = builder.CreateFromText(xml, &callback);
        // The cast is null when the root is not a mouse page. Nothing else owns such a root, so it
        // is deleted here.
        device = dynamic_cast<COrvaneMouseDevice*>(root);
        EXPECT_NE(device, nullptr) << builder.LastError();
        if (!device) {
            delete root;
            return nullptr;
        }
        // With manager set, the paint manager takes the page through AttachDialog. Otherwise owned
        // holds it.
        if (manager) {
            pm = std::make_unique<ui::CPaintManagerUI>();
            pm->AttachDialog(device);
        } else {
            owned.reset(device);
        }
        device->SetPageLayout("XML\\DeviceXml\\mousedevice.xml");
        device->SetKeyCount(11);
        device->SetLightCount(15);
        device->SetKindName("mouse");
        // Row 4 of the table is the row that a plugged mouse cable binds in the discovery tests.
        device->SetDeviceEntry(SupportedDevices()[4]);
        device->SelectDevice(0);
        device->SetLightLibraryName("kelvo_light");
        device->InitPage();
        return device;
    }

    // The flag is false for the cable and true in AttachReceiver.
    bool AttachCable() { return device->Link().Attach(sim.CommandPath(*mouse), false); }
    bool AttachReceiver() {
        // The receiver shares the mouse's memory, so Area and SetInfoByte see writes that arrive
        // through either path.
        receiver = sim.Plug("mouse-receiver", mouse->Memory());
        return receiver && device->Link().Attach(sim.CommandPath(*receiver), true);
    }
    // Once a receiver has been plugged, this returns the receiver rather than the mouse.
    sim::SimDevice& Active() { return receiver ? *receiver : *mouse; }
    std::vector<uint8_t> Area(sim::Area area, size_t from, size_t count) {
        auto bytes = mouse->Memory()->Bytes(area);
        // Requires from + count to be no larger than the area's size. For example,
        // Area(sim::Area::Image, 3, 3) copies bytes 3, 4 and 5.
        return {bytes.begin() + from, bytes.begin() + from + count};
    }
    void SetInfoByte(size_t offset, uint8_t value) {
        mouse->Memory()->Write(sim::Area::Info, offset, &value, 1);
    }
    // Lets the mouse's worker finish what is queued, then runs what its jobs posted back to
    // the UI thread.
    void Settle() {
        // The wait is bounded at 10000 ms. The three pumps after it do not wait for new messages.
        EXPECT_TRUE(device->Worker().WaitIdle(10000));
        for (int i = 0; i < 3; ++i)
            ui::PumpMessages(0);
    }
    std::string ProfileText() {
        std::ifstream in(folder / "default.Json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Members are constructed in declaration order, so the isolated folders exist before the bus
    // and before SetUp resolves folder.
    IsolatedXdg xdg;
    SimTestBus sim;
    std::filesystem::path folder;
    std::shared_ptr<sim::SimDevice> mouse, receiver;
    std::unique_ptr<ui::CPaintManagerUI> pm;
    std::unique_ptr<COrvaneMouseDevice> owned;
    // This is a non-owning pointer into pm or owned, and it is null until a build succeeds.
    COrvaneMouseDevice* device = nullptr;
};

}  // namespace dravik::test
