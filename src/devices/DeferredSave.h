#pragma once
// DeferredSave: folds the saves a burst of changes asks for (a slider drag, typing) into one,
// written a moment after the last request on the UI thread, so that a drag does not write and
// sync the profile file at every step. Flush() writes a pending save at once; the owner calls it
// before the profile it saves is replaced, when its device goes and at exit (the destructor).
#include <cstdint>
#include <functional>
#include <memory>

namespace dravik {

inline constexpr uint32_t kDeferredSaveDelayMs = 250;

class DeferredSave {
  public:
    explicit DeferredSave(std::function<void()> save, uint32_t delayMs = kDeferredSaveDelayMs)
        : save_(std::move(save)), delayMs_(delayMs) {}
    ~DeferredSave();
    DeferredSave(const DeferredSave&) = delete;
    DeferredSave& operator=(const DeferredSave&) = delete;

    // UI thread: asks for a save; the first request of a burst arms the delay.
    void Request();
    // Writes a pending save now.
    void Flush();
    // Saves now: a pending save writes the same document, so it is folded into this one.
    void SaveNow();
    bool Pending() const { return pending_; }

  private:
    std::function<void()> save_;
    uint32_t delayMs_;
    bool pending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace dravik
