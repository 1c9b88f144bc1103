// The keyboard's custom colour groups (mode 20): five groups of per-key colours kept in the
// profile and in the keyboard's five banks (3 bytes per LED position). Selecting, reloading,
// filling and painting change the colour buffer and the profile on the UI thread; the bank is
// written on the keyboard's worker, a queued, unstarted write of the same bank replaced by the
// newer one.
#include <algorithm>

#include "devices/OrvaneKeyboardDevice.h"
#include "effects/LightTables.h"
#include "platform/Trace.h"

namespace dravik {

size_t COrvaneKeyboardDevice::KeyEntries() const {
    return std::min(zone_.Size(), kKeyboardKeys);
}

void COrvaneKeyboardDevice::ShowCustomGroup(int group) {
    if (!IsValidCustomGroup(static_cast<uint8_t>(group)))
        return;
    const std::vector<CustomColor> colors =
        profile_.ReadCustomColors(group, static_cast<int>(kKeyboardKeys));
    const uint8_t level = LevelOf(CurrentLightInfo().light);
    const size_t n = std::min(colors.size(), KeyEntries());
    for (size_t i = 0; i < n; ++i)
        zone_.Set(i, effects::PackEntry({colors[i].red, colors[i].green, colors[i].blue}, level));
    ShowFrame();
}

void COrvaneKeyboardDevice::StoreZoneAsGroup(int group) {
    std::vector<CustomColor> colors =
        profile_.ReadCustomColors(group, static_cast<int>(kKeyboardKeys));
    const size_t n = std::min(colors.size(), KeyEntries());
    for (size_t i = 0; i < n; ++i) {
        const Rgb c = effects::EntryColor(zone_.Get(i));
        colors[i] = {c.r, c.g, c.b, static_cast<uint8_t>(zone_.Get(i) >> 24)};
    }
    profile_.WriteCustomColors(colors, group);
    saves_.Request();
}

void COrvaneKeyboardDevice::SelectCustomGroup(int group) {
    if (group < 0 || !IsValidCustomGroup(static_cast<uint8_t>(group)))
        return;  // the keyboard has five banks; a larger number would address another one
    if (banksPending_) {
        pendingGroup_ = group;  // selected once the keyboard's groups have arrived
        return;
    }
    LightInfo li = CurrentLightInfo();
    li.customGroup = static_cast<uint8_t>(group);
    StoreLightInfo(li);
    profile_.WriteCustomGroupIndex(group);
    SaveProfile();
    QueueWriteToDevice();
    ReloadCustomGroup();
}

void COrvaneKeyboardDevice::ReloadCustomGroup() {
    if (banksPending_)
        return;  // shown when the keyboard's groups arrive
    const LightInfo li = CurrentLightInfo();
    ShowCustomGroup(li.customGroup);
    if (li.selectItem == kKeyboardCustomMode)
        QueueBankWrite(li.customGroup);
}

void COrvaneKeyboardDevice::FillCustomGroup(bool bright) {
    if (banksPending_)
        return;
    const LightInfo li = CurrentLightInfo();
    const Rgb color = bright ? Rgb{li.red, li.green, li.blue} : Rgb{0, 0, 0};
    const uint8_t level = LevelOf(li.light);
    for (size_t i = 0; i < KeyEntries(); ++i)
        zone_.Set(i, effects::PackEntry(color, level));
    ShowFrame();
    StoreZoneAsGroup(li.customGroup);
    QueueBankWrite(li.customGroup);
}

void COrvaneKeyboardDevice::SetCustomLevels() {
    const uint8_t level = LevelOf(CurrentLightInfo().light);
    for (size_t i = 0; i < KeyEntries(); ++i)
        zone_.Set(i, effects::PackEntry(effects::EntryColor(zone_.Get(i)), level));
    ShowFrame();
}

bool COrvaneKeyboardDevice::PaintKeys(const std::vector<int>& keys) {
    const LightInfo li = CurrentLightInfo();
    if (li.selectItem != kKeyboardCustomMode)
        return false;
    const uint8_t level = LevelOf(li.light);
    bool painted = false;
    for (int n : keys) {
        if (n < 0 || static_cast<size_t>(n) >= KeyEntries())
            continue;
        const uint32_t entry = effects::PackEntry({li.red, li.green, li.blue}, level);
        if (banksPending_)
            pendingPaints_.push_back({static_cast<size_t>(n), entry});  // after the groups
        else
            zone_.Set(static_cast<size_t>(n), entry);
        painted = true;
    }
    if (banksPending_)
        return painted;
    if (!painted)
        return false;
    ShowFrame();
    StoreZoneAsGroup(li.customGroup);
    QueueBankWrite(li.customGroup);
    return true;
}

bool COrvaneKeyboardDevice::PaintKey(int n) {
    return PaintKeys({n});
}

void COrvaneKeyboardDevice::ApplyPendingPaints() {
    if (pendingPaints_.empty())
        return;
    for (const auto& [key, entry] : pendingPaints_)
        zone_.Set(key, entry);
    pendingPaints_.clear();
    ShowFrame();
    const int group = CurrentLightInfo().customGroup;
    StoreZoneAsGroup(group);
    QueueBankWrite(group);
}

void COrvaneKeyboardDevice::QueueBankWrite(int group) {
    if (!IsValidCustomGroup(static_cast<uint8_t>(group)) || ledCount_ == 0)
        return;
    // Each key's unscaled colour at its LED position; keys without an LED are left out.
    std::array<uint8_t, kLedTableSize> bank{};
    for (size_t key = 0; key < KeyEntries(); ++key) {
        const uint8_t led = ledMap_[key];
        if (led == kNoLed || led >= ledCount_)
            continue;
        const Rgb c = effects::EntryColor(zone_.Get(key));
        bank[3u * led] = c.r;
        bank[3u * led + 1] = c.g;
        bank[3u * led + 2] = c.b;
    }
    const uint32_t count = static_cast<uint32_t>(ledCount_ * 3);
    RunOnWorker<int32_t>(
        "bank@" + std::to_string(group),
        [this, bank, count, group] {
            if (!link_.IsOpen() || !ReceiverReady())
                return int32_t{0};
            const int32_t result = WriteBankImage(link_, bank.data(), count, group);
            if (result != kResultSuccess)
                platform::Trace("keyboard custom group %d not written: %d\n", group, result);
            return result;
        },
        [this](int32_t result) { lastBankWrite_ = result; });
}

}  // namespace dravik
