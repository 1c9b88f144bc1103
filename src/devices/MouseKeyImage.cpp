// Writing the mouse's key image and the macros its keys play. Each write has three steps: the
// job is taken from the page on the UI thread (the image read over this connection, the slot of
// every key, the keys), the device I/O runs on the mouse's worker without touching the page, and
// its outcome is applied on the UI thread again, only to the connection it was written over.
#include <algorithm>

#include "devices/OrvaneMouseDevice.h"
#include "keys/KeyFunction.h"
#include "keyset/KeySetControl.h"
#include "macros/MacroBlock.h"
#include "macros/MacroDownload.h"
#include "macros/MacroLibrary.h"
#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "profiles/JsonFields.h"

namespace dravik {
namespace {

bool IsMacroFunction(uint8_t type) {
    return type == KF_MACRO_MODE || type == KF_MACRO_COUNT;
}

// Entries of "MacroInfo" in the user folder's macro library; 0 when there is none.
size_t MacroCount(const std::filesystem::path& folder) {
    const Json::Value root = platform::ReadJsonFile(folder / "macro.config");
    const Json::Value& list = doc::Member(root, "MacroInfo");
    return list.isArray() ? list.size() : 0;
}

}  // namespace

COrvaneMouseDevice::KeyImageJob COrvaneMouseDevice::PlanKeyImage(std::vector<KeyRecord> keys,
                                                                 int bank) const {
    KeyImageJob job;
    job.keys = std::move(keys);
    job.bank = bank;
    job.valid = imageValid_;
    job.generation = imageGeneration_;
    job.units = info_.ImageUnits();
    job.image = image_;
    job.slots = slotMap_;
    job.macros = MacroCount(UserDataFolder());
    return job;
}

COrvaneMouseDevice::KeyImageOutcome COrvaneMouseDevice::RunKeyImage(const KeyImageJob& job) {
    KeyImageOutcome out;
    out.generation = job.generation;
    std::lock_guard command(link_.CommandLock());
    if (!link_.IsOpen() || !ReceiverReady())
        return out;
    // Without an image read over this very connection, the slots of the keys are unknown and
    // writing would wipe the key table.
    if (!job.valid || job.generation != link_.Generation())
        return out;
    DeviceInfoBlock now;
    const int32_t info = ReadDeviceInfo(link_, now);
    if (info != kResultSuccess) {
        out.forget = true;
        out.result = info;
        return out;
    }
    if (now.ImageUnits() != job.units || !link_.SetImageSize(now.ImageSize()))
        return out;
    std::array<uint8_t, kMaxImageSize> buffer{};
    std::copy_n(job.image.begin(), now.ImageSize(), buffer.begin());

    std::vector<uint8_t> used;  // macro indices in order of first use
    for (size_t j = 0; j < kMouseKeyCount && j < job.keys.size(); ++j) {
        const uint8_t slot = job.slots[j];
        if (slot == kNoKeySlot || slot >= now.ImageUnits())
            continue;
        KeyHalf f = job.keys[j].current;
        if (IsMacroFunction(f.type)) {
            if (f.param1 < job.macros) {
                auto it = std::find(used.begin(), used.end(), f.param1);
                if (it == used.end())
                    it = used.insert(used.end(), f.param1);
                f.param1 = static_cast<uint8_t>(it - used.begin());
            } else {
                f = job.keys[j].factory;
            }
        }
        buffer[3 * slot] = f.type;
        buffer[3 * slot + 1] = f.param1;
        buffer[3 * slot + 2] = f.param2;
    }
    if (!ReceiverReady())
        return out;
    int32_t result = BeginSession(link_);
    if (result != kResultSuccess) {
        out.result = result;
        return out;
    }
    result = WriteConfigImage(link_, buffer.data(), job.bank);
    const bool ready = ReceiverReady();
    const int32_t end = ready ? EndSession(link_) : 0;
    if (result == kResultSuccess) {
        out.stored = true;
        out.size = now.ImageSize();
        out.image = buffer;
    }
    out.result = result != kResultSuccess ? result : end;
    return out;
}

int32_t COrvaneMouseDevice::ApplyKeyImage(const KeyImageOutcome& out) {
    // An outcome of an earlier connection says nothing about the image read over this one.
    if (imageValid_ && out.generation == imageGeneration_) {
        if (out.forget)
            ForgetConnection();
        else if (out.stored)
            std::copy_n(out.image.begin(), out.size, image_.begin());
    }
    return out.result;
}

int32_t COrvaneMouseDevice::WriteKeyImage(int bank, const void* keysArg) {
    const auto& keys = keysArg ? *static_cast<const std::vector<KeyRecord>*>(keysArg) : keys_;
    return ApplyKeyImage(RunKeyImage(PlanKeyImage(keys, bank)));
}

int32_t COrvaneMouseDevice::WriteKeys(int bank) {
    return WriteKeyImage(bank, nullptr);
}

int32_t COrvaneMouseDevice::WriteMacros() {
    CMacroLibrary library(UserDataFolder());
    library.Load();
    const MacroKeyPlan plan = PlanMacroKeys(keys_, slotMap_, kNoKeySlot, library.Count());
    return DownloadMacros(link_, library, plan.used, MacroDevice::Mouse);
}

void COrvaneMouseDevice::QueueKeyWrites(bool withMacros, std::function<void(int32_t)> done) {
    CMacroLibrary library(UserDataFolder());
    if (withMacros)
        library.Load();
    const MacroKeyPlan plan = PlanMacroKeys(keys_, slotMap_, kNoKeySlot, library.Count());
    RunOnWorker<std::pair<int32_t, KeyImageOutcome>>(
        "",
        [this, withMacros, library, used = plan.used, job = PlanKeyImage(keys_, 0)] {
            std::lock_guard command(link_.CommandLock());
            const int32_t macros =
                withMacros ? DownloadMacros(link_, library, used, MacroDevice::Mouse) : 0;
            return std::make_pair(macros, RunKeyImage(job));
        },
        [this, done](std::pair<int32_t, KeyImageOutcome> r) {
            ApplyKeyImage(r.second);
            if (done)
                done(r.first);
        });
}

// --- saving the keys ------------------------------------------------------------------------

COrvaneMouseDevice::KeySaveOutcome COrvaneMouseDevice::RunKeySave(const CMacroLibrary& library,
                                                                  const std::vector<int>& used,
                                                                  KeyImageJob job) {
    KeySaveOutcome out;
    // The macros and the key table that plays them go in one turn on the link.
    std::lock_guard command(link_.CommandLock());
    out.download = DownloadMacros(link_, library, used, MacroDevice::Mouse, &out.damaged);
    if (out.download != 0) {
        // The mouse must never play a macro it does not hold: in the device copy only, keys
        // that play macros keep their factory function; the profile keeps the user's choice.
        for (KeyRecord& k : job.keys)
            if (IsMacroFunction(k.current.type))
                k.RestoreDefault();
        for (const auto& events : CollectMacroEvents(library, used))
            out.overLimit = out.overLimit || events.size() > kMouseMacroEventLimit;
    }
    out.image = RunKeyImage(job);
    return out;
}

void COrvaneMouseDevice::SaveKeysToDevice(std::function<void(int32_t)> done) {
    // The profile file holds the keys first, whatever the device does next.
    SetKeys(keys_);
    SaveProfile();

    CMacroLibrary library(UserDataFolder());
    library.Load();
    const MacroKeyPlan plan = PlanMacroKeys(keys_, slotMap_, kNoKeySlot, library.Count());
    KeyImageJob job = PlanKeyImage(keys_, 0);
    ++savesRunning_;
    if (CKeySetControlUI* panel = KeyPanel())
        panel->ShowSaving(true);
    RunOnWorker<KeySaveOutcome>(
        "", [this, library, used = plan.used, job]() { return RunKeySave(library, used, job); },
        [this, done, edits = keyEdits_](KeySaveOutcome out) {
            const int32_t result = FinishKeySave(out, edits == keyEdits_);
            if (done)
                done(result);
        });
}

int32_t COrvaneMouseDevice::FinishKeySave(const KeySaveOutcome& out, bool unchanged) {
    const int32_t written = ApplyKeyImage(out.image);
    if (out.download > 0) {
        // The first macro over the per-macro limit, or the events over the capacity.
        Tell("message_text_16",
             out.overLimit ? out.download - static_cast<int>(kMouseMacroEventLimit) : out.download);
    } else if (out.download < 0) {
        Tell("message_text_7");
    } else if (!out.damaged.empty()) {
        Tell("macro_events_unreadable", out.damaged.front() + 1);  // never a silently emptied macro
    }
    ShowKeyList();
    CKeySetControlUI* panel = KeyPanel();
    const bool last = --savesRunning_ == 0;
    if (panel && last)
        panel->ShowSaving(false);
    if (panel && (written != 1 || out.download != 0))
        panel->MarkChanged();  // the device does not hold the keys yet: saving stays offered
    if (written != 1) {
        Tell("keyset_write_failed");
        return written == 0 ? -1 : written;
    }
    if (out.download != 0)
        return out.download;  // the keys are there, their macros are not: still to be saved
    // A key changed while the save ran is not on the device yet: saving stays offered.
    if (panel && last && unchanged)
        panel->MarkSaved();
    return 0;
}

}  // namespace dravik
