#pragma once
// Carries "a device's colour buffer changed" from the light threads to the UI thread. Requests
// made before the UI thread gets to them fold into one wake-up, which shows every registered
// device's frame; nothing wakes the UI thread while no buffer changes, and it shows frames at
// most once per coarse tick: a request in a tick that already had its round waits for the next.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace dravik::effects {

class FramePump {
  public:
    static FramePump& Instance();

    // UI thread: show is run on the UI thread after a request; the id removes it again.
    int Add(std::function<void()> show);
    void Remove(int id);
    // Any thread.
    void Request();
    // UI thread: runs every show now (the posted task does this).
    void Run();

  private:
    std::mutex lock_;
    std::map<int, std::function<void()>> shows_;
    int nextId_ = 1;
    std::atomic<bool> pending_{false};
    std::atomic<uint64_t> lastRunTick_{~uint64_t{0}};  // coarse tick of the last round
};

}  // namespace dravik::effects
