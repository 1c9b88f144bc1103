/*
 * Sends and receives InstancePacket datagrams over Unix sockets in folder_. Listen binds this
 * endpoint's socket and starts a receive thread that waits in poll on that socket and on an
 * eventfd; StopListening writes the eventfd to end the thread, then closes and unlinks. SendTo is
 * the one send path, used by Broadcast and TrySendToPeer, while PeerListening probes a peer with
 * connect alone.
 */
#include "platform/InstanceMessenger.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Trace.h"

namespace dravik::platform {
namespace fs = std::filesystem;
namespace {

bool MakeAddress(const fs::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    // A path that fills sun_path leaves no room for the terminating zero the memset provides, so
    // it is refused.
    if (s.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size());
    return true;
}

}  // namespace

InstanceMessenger::InstanceMessenger(fs::path folder) : folder_(std::move(folder)) {}

InstanceMessenger::~InstanceMessenger() {
    StopListening();
}

bool InstanceMessenger::Listen(const std::string& endpointName, Handler handler) {
    // Listening again first tears down any previous socket and thread, so one messenger has one
    // endpoint at a time.
    StopListening();
    if (!folder_.is_absolute())
        return false;  // no runtime folder: no socket relative to the working folder
    std::string name = endpointName.empty() ? "inst-" + std::to_string(::getpid()) : endpointName;
    ownPath_ = folder_ / (name + ".sock");
    sockaddr_un addr;
    if (!MakeAddress(ownPath_, addr))
        return false;
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    ::unlink(ownPath_.c_str());
    mode_t old = ::umask(0077);
    int rc = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    ::chmod(ownPath_.c_str(), 0600);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    receiver_.Start([this, handler = std::move(handler)](WorkerThread& self) {
        // One byte more than the limit, together with MSG_TRUNC returning the datagram's full
        // length, lets an oversized packet be recognised rather than read as a shortened one.
        std::vector<uint8_t> buf(kMaxInstancePacket + 1);
        while (!self.StopRequested()) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            int n = ::poll(fds, 2, -1);
            if (n < 0 && errno == EINTR)
                continue;
            // A write to wakeFd_ from StopListening, or a poll error other than EINTR, ends the
            // thread.
            if (n < 0 || (fds[1].revents & POLLIN))
                break;
            if (!(fds[0].revents & POLLIN))
                continue;
            ssize_t got = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (got <= 0)
                continue;
            // A got above kMaxInstancePacket means the datagram was cut to the buffer; it is
            // counted in dropped_ like one DecodeInstancePacket rejects.
            auto packet = static_cast<size_t>(got) > kMaxInstancePacket
                              ? std::nullopt
                              : DecodeInstancePacket(buf.data(), static_cast<size_t>(got));
            if (!packet) {
                ++dropped_;
                Trace("instance message dropped (%zd bytes)", got);
                continue;
            }
            handler(*packet);
        }
    });
    return true;
}

void InstanceMessenger::StopListening() {
    // The wake lets poll, which has no timeout, return; fd_ is closed only after Stop.
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t w = ::write(wakeFd_, &one, sizeof one);
    }
    receiver_.Stop(1000);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(ownPath_.c_str());
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
}

InstanceMessenger::SendResult InstanceMessenger::SendTo(const fs::path& socketPath,
                                                        const InstancePacket& packet) const {
    sockaddr_un addr;
    if (!MakeAddress(socketPath, addr))
        return SendResult::Gone;
    std::vector<uint8_t> bytes = EncodeInstancePacket(packet);
    if (bytes.size() > kMaxInstancePacket)
        return SendResult::Busy;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SendResult::Busy;
    ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int err = errno;
    ::close(fd);
    // A datagram is sent whole or not at all; with MSG_DONTWAIT a full receive queue makes sendto
    // fail, which ends up as Busy.
    if (n == static_cast<ssize_t>(bytes.size()))
        return SendResult::Delivered;
    // A socket file nobody listens on is left over from a crashed instance.
    if (n < 0 && err == ECONNREFUSED)
        ::unlink(socketPath.c_str());
    // These errors mean no listener can be reached at the path, so the peer is Gone; anything
    // else, such as a full queue, is Busy.
    const bool gone = n < 0 && (err == ECONNREFUSED || err == ENOENT || err == ENOTSOCK ||
                                err == EACCES || err == EPERM || err == ENOTDIR);
    return gone ? SendResult::Gone : SendResult::Busy;
}

int InstanceMessenger::Broadcast(const InstancePacket& packet) const {
    int reached = 0;
    if (!folder_.is_absolute())
        return 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string file = entry.path().filename().string();
        // Only instance sockets named inst-*.sock count; named peer sockets in the same folder are
        // skipped.
        if (file.rfind("inst-", 0) != 0 || entry.path().extension() != ".sock")
            continue;
        if (entry.path() == ownPath_)
            continue;
        if (SendTo(entry.path(), packet) == SendResult::Delivered)
            ++reached;
    }
    return reached;
}

bool InstanceMessenger::SendToPeer(const std::string& peerName,
                                   const InstancePacket& packet) const {
    return TrySendToPeer(peerName, packet) == SendResult::Delivered;
}

InstanceMessenger::SendResult InstanceMessenger::TrySendToPeer(const std::string& peerName,
                                                               const InstancePacket& packet) const {
    if (peerName.empty() || peerName.find('/') != std::string::npos)
        return SendResult::Gone;
    return SendTo(folder_ / (peerName + ".sock"), packet);
}

bool InstanceMessenger::PeerExists(const std::string& peerName) const {
    std::error_code ec;
    return !peerName.empty() && fs::exists(folder_ / (peerName + ".sock"), ec);
}

bool InstanceMessenger::PeerListening(const std::string& peerName) const {
    sockaddr_un addr;
    if (peerName.empty() || peerName.find('/') != std::string::npos ||
        !MakeAddress(folder_ / (peerName + ".sock"), addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;  // cannot tell: not a reason to give up on the peer
    // Connecting a datagram socket only checks that someone is bound to the address.
    const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    const int err = errno;
    ::close(fd);
    if (rc == 0)
        return true;
    // ECONNREFUSED means the file exists but nobody is bound, so the leftover socket is removed;
    // the other listed errors also mean no listener.
    if (err == ECONNREFUSED)
        ::unlink(addr.sun_path);
    return !(err == ECONNREFUSED || err == ENOENT || err == ENOTSOCK || err == EACCES ||
             err == EPERM || err == ENOTDIR);
}

}  // namespace dravik::platform
