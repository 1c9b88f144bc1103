#pragma once
// A single-instance token: an exclusive flock on "<name>.lock" in the runtime folder, held for the
// life of the object. The program's is "Dravik"; a companion holds its own name, so that the
// program can test the companion's presence by trying the same lock.
#include <filesystem>
#include <string>

namespace dravik::platform {

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Acquired, AlreadyRunning, Unavailable };
    // Unavailable (the lock file cannot be opened) is not an error for the caller: it runs as a
    // first instance.
    Result Acquire(const std::filesystem::path& folder, const std::string& name = "Dravik");
    // Whether another process holds the named lock now (a probe that takes and drops it).
    static bool HeldElsewhere(const std::filesystem::path& folder, const std::string& name);
    void Release();
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace dravik::platform
