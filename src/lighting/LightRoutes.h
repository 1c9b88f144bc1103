#pragma once
// The main window's handlers for the lighting editor's controls. Each handler acts on the
// device whose page holds the control that notified (a page that is gone gets nothing), reads
// the value from the control itself, updates the device's light record and commits it.
#include <functional>
#include <string>
#include <vector>

#include "lighting/SyncLight.h"
#include "profiles/ProfileRecords.h"
#include "ui/Events.h"
#include "ui/Geometry.h"

namespace dravik {
class COrvaneUSBDevice;
}

namespace dravik::lighting {

class CLightControlUI;

class LightRoutes {
  public:
    struct Host {
        // The present device pages (a sender's page must be one of them).
        std::function<DeviceSets()> devices;
        // The screen size measured at start, handed to WriteToDevice.
        std::function<ui::Size()> screen;
    };
    enum class Table { Click, Select, Value, KillFocus, Combo };
    using Handler = std::function<void(ui::TNotifyUI& msg, int number)>;
    struct Row {
        Table table;
        std::string name;  // as in the window's route table (prefixes end in "_")
        Handler handler;
    };

    explicit LightRoutes(Host host) : host_(std::move(host)) {}
    // The handlers to install into the window's route tables.
    std::vector<Row> Rows();
    // "colorchanged" from either palette of an editor.
    void OnColorChanged(ui::TNotifyUI& msg);
    // The number of visible device tabs crossed one: every editor learns it.
    void SetSeveralDevices(bool several);
    // The device whose page holds the control, when it is a present device; else nullptr.
    COrvaneUSBDevice* OwnerDevice(ui::CControlUI* sender) const;
    // Every device tab shows its synchronised or its plain images, as its device's flag says.
    void ShowSyncImages();
    // The synchronised state the window's SyncLightThread runs on.
    SyncLightEngine& Engine() { return engine_; }

  private:
    struct Target {
        COrvaneUSBDevice* device = nullptr;
        CLightControlUI* editor = nullptr;
        explicit operator bool() const { return device && editor; }
    };
    Target TargetOf(ui::TNotifyUI& msg) const;
    // StoreLightInfo, SaveProfile, LoadFromProfile, WriteToDevice.
    void Commit(COrvaneUSBDevice* d, const LightInfo& info) const;
    void WriteDevice(COrvaneUSBDevice* d) const;
    // Takes the device out of synchronised lighting (its tab shows the plain images).
    void ClearSync(COrvaneUSBDevice* d);
    void OnMode(ui::TNotifyUI& msg);
    void OnSubMode(ui::TNotifyUI& msg);
    void OnCustomGroup(ui::TNotifyUI& msg);
    // The keyboard's custom group filled with the current colour (bright) or black.
    void OnFill(ui::TNotifyUI& msg, bool bright);
    void OnSlider(ui::TNotifyUI& msg, bool brightness);
    void OnColorEdit(ui::TNotifyUI& msg, int component);
    void OnSwatch(ui::TNotifyUI& msg, int n);
    void ApplyColor(const Target& t, uint8_t r, uint8_t g, uint8_t b, bool clearSync);
    void OnMultiColor(ui::TNotifyUI& msg);
    void OnDirection(ui::TNotifyUI& msg, uint8_t fx);
    void OnSameMode(ui::TNotifyUI& msg);
    // The colour button opens the palette window; a confirmed colour is applied as a palette
    // change.
    void OnColorButton(ui::TNotifyUI& msg);
    // Audio colours: values from the editor, changed by `change`, then stored and saved.
    void AudioCommit(const Target& t, int readColor,
                     const std::function<void(std::array<uint32_t, 3>&)>& change);
    void OnAudioEdit(ui::TNotifyUI& msg, int component);
    void OnAudioSwatch(ui::TNotifyUI& msg, int n);

    Host host_;
    SyncLightEngine engine_;
};

}  // namespace dravik::lighting
