#pragma once
// What the macro editor tells the rest of its device page: the macro list changed (the key
// editor keeps its own copy of the names), and "save to device" (keys and the macros they use).
// The page's key editor implements this when it is present; DefaultMacroEditorHost does the
// device part on its own.
#include <string>

namespace dravik {

class COrvaneUSBDevice;

class MacroEditorHost {
  public:
    virtual ~MacroEditorHost() = default;
    virtual void MacroAdded(const std::string& name) = 0;
    virtual void MacroRemoved(int index) = 0;
    virtual void MacroRenamed(int index, const std::string& name) = 0;
    // Stores the keys, sends the macros they use and the key table; 0 on success, else the
    // macro download's result (−1 unreachable, k > 0 does not fit).
    virtual int SaveToDevice() = 0;
};

// Without a key editor: names need no copy, and save to device sends the page's macros
// (WriteMacros) and, when that did not fail on size, its key table (WriteKeys(0)).
class DefaultMacroEditorHost : public MacroEditorHost {
  public:
    explicit DefaultMacroEditorHost(COrvaneUSBDevice& device) : device_(device) {}
    void MacroAdded(const std::string&) override {}
    void MacroRemoved(int) override {}
    void MacroRenamed(int, const std::string&) override {}
    int SaveToDevice() override;

  private:
    COrvaneUSBDevice& device_;
};

}  // namespace dravik
