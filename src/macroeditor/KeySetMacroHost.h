#pragma once
// The macro editor's host on a page that has a key editor: the key editor keeps its copy of the
// macro names in step, and save to device is the key editor's own (profile first, then the
// macros its keys play and the key table, on the device's worker), which also tells the user what
// failed.
#include "keyset/KeySetControl.h"
#include "macroeditor/MacroEditorHost.h"

namespace dravik {

class KeySetMacroHost : public MacroEditorHost {
  public:
    explicit KeySetMacroHost(CKeySetControlUI& keys) : keys_(keys) {}
    void MacroAdded(const std::string& name) override { keys_.AddMacroName(name); }
    void MacroRemoved(int index) override { keys_.RemoveMacroAt(index); }
    void MacroRenamed(int index, const std::string& name) override {
        keys_.RenameMacroAt(index, name);
    }
    // Queued: the key editor tells the outcome when the device has answered.
    int SaveToDevice() override { return keys_.SaveToDevice() ? 0 : -1; }

  private:
    CKeySetControlUI& keys_;
};

}  // namespace dravik
