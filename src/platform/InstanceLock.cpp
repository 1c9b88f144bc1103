/*
 * Holds an exclusive flock on <name>.lock in an absolute folder through fd_, from Acquire until
 * Release or destruction. Acquire first drops any lock already held, and HeldElsewhere tests for
 * another holder by taking the lock and dropping it at once.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace dravik::platform {

InstanceLock::~InstanceLock() {
    Release();
}

InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& folder,
                                           const std::string& name) {
    Release();
    if (!folder.is_absolute())
        return Result::Unavailable;  // no runtime folder: nothing relative to the working folder
    if (name.empty() || name.find('/') != std::string::npos)
        return Result::Unavailable;
    std::filesystem::path file = folder / (name + ".lock");
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return Result::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        // EWOULDBLOCK means another open of the file holds the lock; any other flock failure gives
        // Unavailable, not AlreadyRunning.
        return err == EWOULDBLOCK ? Result::AlreadyRunning : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

bool InstanceLock::HeldElsewhere(const std::filesystem::path& folder, const std::string& name) {
    InstanceLock probe;
    return probe.Acquire(folder, name) == Result::AlreadyRunning;
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace dravik::platform
