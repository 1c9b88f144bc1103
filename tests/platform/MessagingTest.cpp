/*
 * Tests the inter-process parts of the platform layer against real files in a temporary folder:
 * registered message ids, the byte encoding of an instance packet, datagram messaging between
 * messengers over Unix sockets, the single-instance lock and process launch. Messenger tests pair
 * each listening InstanceMessenger with an Inbox. The Inbox handler records packets under a mutex
 * and sets an auto-reset Event, so a test waits on that event before it reads what arrived. Some
 * tests bind raw AF_UNIX datagram sockets themselves to play crashed or slow peers, then check
 * what the messenger reports and which socket files remain.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceMessenger.h"
#include "platform/Process.h"
#include "platform/RegisteredMessages.h"
#include "support/TempDir.h"

using namespace dravik::platform;
using dravik::test::TempDir;

// Names that differ only in case share one id, different names get different ids, and every id
// falls in 0xC000..0xFFFF. An empty name is refused with 0, which lies below that range.
TEST(RegisteredMessages, OneIdPerNameInTheRegisteredRange) {
    uint32_t a = RegisterMessage("UWM_MOUSERBUTTONDOWN_USER_MSG");
    uint32_t b = RegisterMessage("uwm_mouserbuttondown_user_msg");
    uint32_t c = RegisterMessage("Game_Start");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (uint32_t id : {a, c}) {
        EXPECT_GE(id, 0xC000u);
        EXPECT_LE(id, 0xFFFFu);
    }
    // The id maps back to the name exactly as it was registered.
    EXPECT_EQ(RegisteredMessageName(c), "Game_Start");
    EXPECT_EQ(RegisterMessage(""), 0u);
}

// Encodes a packet with every field set, checks that it decodes back equal, then checks that the
// decoder rejects altered copies of the bytes.
TEST(InstancePacket, RoundTripsAndRejectsMalformedBytes) {
    InstancePacket p;
    p.kind = InstancePacket::Kind::CopyData;
    p.name = "Dravik";
    p.wParam = 5;
    p.lParam = -2;
    p.dwData = 9;
    p.data = {1, 2, 3};
    auto bytes = EncodeInstancePacket(p);
    auto back = DecodeInstancePacket(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);

    // Each mutation works on its own copy of the valid encoding, so every check has exactly one
    // thing wrong.
    auto mutate = [&](auto f) {
        auto b = bytes;
        f(b);
        return DecodeInstancePacket(b.data(), b.size()).has_value();
    };
    EXPECT_FALSE(mutate([](auto& b) { b.pop_back(); }));    // length disagrees
    EXPECT_FALSE(mutate([](auto& b) { b.push_back(0); }));  // trailing byte
    EXPECT_FALSE(mutate([](auto& b) { b[0] = 'X'; }));      // magic
    EXPECT_FALSE(mutate([](auto& b) { b[4] = 2; }));        // version
    EXPECT_FALSE(mutate([](auto& b) { b[5] = 7; }));        // kind
    EXPECT_FALSE(mutate([](auto& b) { b[36] = 0; }));       // NUL inside the name
    EXPECT_FALSE(mutate([](auto& b) {
        // Setting bytes 32 and 35 to 0xFF makes the length field huge whichever byte order it
        // uses, so the decoder must compare the length against the bytes actually present.
        b[32] = 0xFF;
        b[35] = 0xFF;
    }));  // absurd data length
    // A 10-byte prefix and a null pointer with size 0 both give no value.
    EXPECT_FALSE(DecodeInstancePacket(bytes.data(), 10));
    EXPECT_FALSE(DecodeInstancePacket(nullptr, 0));
}

namespace {
// Collects the packets delivered to a messenger's handler. Appends happen under m, so a test that
// reads packets while more may still arrive must lock m too.
struct Inbox {
    std::mutex m;
    std::vector<InstancePacket> packets;
    Event arrived{Event::Reset::Auto};
    // The callback captures this, so the Inbox must stay alive for as long as the handler can be
    // called.
    InstanceMessenger::Handler Handler() {
        return [this](const InstancePacket& p) {
            {
                std::lock_guard lock(m);
                packets.push_back(p);
            }
            // Set is called after the lock is released; with auto-reset, each Set lets one Wait
            // return.
            arrived.Set();
        };
    }
};
}  // namespace

// Three messengers share one folder. Broadcast counts only the instance "inst-first", not the peer
// registered under another name, which is reached by name through SendToPeer.
TEST(InstanceMessenger, BroadcastReachesOtherInstancesAndPeersByName) {
    TempDir dir;
    InstanceMessenger first(dir.Path()), companion(dir.Path()), sender(dir.Path());
    Inbox firstBox, companionBox;
    ASSERT_TRUE(first.Listen("inst-first", firstBox.Handler()));
    ASSERT_TRUE(companion.Listen("ZeviZodu", companionBox.Handler()));

    InstancePacket wake;
    wake.name = "Dravik";
    wake.lParam = 1;
    EXPECT_EQ(sender.Broadcast(wake), 1);  // instances only, not the companion
    // The bounded wait turns a lost datagram into a test failure instead of a hang.
    ASSERT_TRUE(firstBox.arrived.Wait(2000));
    EXPECT_EQ(firstBox.packets.at(0), wake);

    EXPECT_TRUE(sender.PeerExists("ZeviZodu"));
    EXPECT_TRUE(sender.SendToPeer("ZeviZodu", wake));
    ASSERT_TRUE(companionBox.arrived.Wait(2000));
    // Unknown names and names that contain path parts are refused, so a peer name cannot reach
    // outside the messenger's folder.
    EXPECT_FALSE(sender.SendToPeer("nobody", wake));
    EXPECT_FALSE(sender.SendToPeer("../escape", wake));
    // The listening socket file is readable and writable by its owner only, with no group or other
    // bits.
    EXPECT_EQ(
        std::filesystem::status(dir / "ZeviZodu.sock").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Sockets left by instances that crashed (bound, never removed, nobody listening) are removed by
// the next message to them and not counted; an instance does not hear its own broadcast.
TEST(InstanceMessenger, StaleSocketsAreRemovedAndAnInstanceDoesNotHearItsOwnBroadcast) {
    TempDir dir;
    // Binding and then closing without unlinking leaves a socket file that nobody listens on. One
    // file is named as an instance, the other as a peer.
    for (const char* crashed : {"inst-999999.sock", "crashed-peer.sock"}) {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = (dir / crashed).string();
        // memcpy copies no NUL; the zero-initialised addr supplies the terminator, so the path
        // must be shorter than sun_path.
        std::memcpy(addr.sun_path, path.c_str(), path.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
        ASSERT_TRUE(std::filesystem::exists(dir / crashed));
    }
    InstanceMessenger self(dir.Path()), other(dir.Path());
    Inbox selfBox, otherBox;
    ASSERT_TRUE(self.Listen("inst-self", selfBox.Handler()));
    ASSERT_TRUE(other.Listen("inst-other", otherBox.Handler()));

    InstancePacket wake;
    wake.name = "Dravik";
    wake.lParam = 1;
    // The count of 1 leaves out self and the stale instance socket; the broadcast deletes the
    // stale socket instead of counting it.
    EXPECT_EQ(self.Broadcast(wake), 1);  // the other instance only
    EXPECT_FALSE(std::filesystem::exists(dir / "inst-999999.sock"));
    EXPECT_TRUE(std::filesystem::exists(dir / "inst-self.sock"));
    ASSERT_TRUE(otherBox.arrived.Wait(10000));
    // Sending to a stale peer fails and also deletes that peer's socket file.
    EXPECT_FALSE(self.SendToPeer("crashed-peer", wake));
    EXPECT_FALSE(std::filesystem::exists(dir / "crashed-peer.sock"));

    // Datagrams to one socket arrive in the order they were sent: a packet sent to this instance
    // after its broadcast is the first it gets only if the broadcast never reached it.
    InstancePacket marker;
    marker.name = "marker";
    ASSERT_TRUE(other.SendToPeer("inst-self", marker));
    ASSERT_TRUE(selfBox.arrived.Wait(10000));
    // The lock is held before packets is read, because the handler may still be appending.
    std::lock_guard lock(selfBox.m);
    ASSERT_FALSE(selfBox.packets.empty());
    EXPECT_EQ(selfBox.packets.front().name, "marker");
}

// Sends two datagrams straight to the listener's socket, one text that does not decode and one of
// 70000 bytes. Both must be counted by DroppedPackets and neither may reach the handler.
TEST(InstanceMessenger, MalformedPacketsAreDropped) {
    TempDir dir;
    InstanceMessenger listener(dir.Path());
    Inbox box;
    ASSERT_TRUE(listener.Listen("peer", box.Handler()));
    int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (dir / "peer.sock").string();
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    const char garbage[] = "not a packet";
    ::sendto(fd, garbage, sizeof garbage, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    std::vector<char> huge(70000, 'D');
    ::sendto(fd, huge.data(), huge.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(fd);
    // Polls until both drops are counted or 1000 rounds pass, because the listener handles
    // datagrams apart from this thread.
    for (int i = 0; i < 1000 && listener.DroppedPackets() < 2; ++i)
        SleepMs(10);
    EXPECT_EQ(listener.DroppedPackets(), 2u);
    EXPECT_TRUE(box.packets.empty());
}

// A peer that does not read fills its queue: the sender never waits and is told its packets are
// dropped (Busy); a socket nobody listens on any more, or none at all, is Gone. PeerListening
// tells the same without sending.
TEST(InstanceMessenger, TrySendTellsAFullQueueFromAPeerThatIsGone) {
    TempDir dir;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (dir / "slow.sock").string();
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // slow.sock is bound but never read, so its receive queue fills up.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    InstanceMessenger sender(dir.Path());
    InstancePacket packet;
    packet.name = "frame";
    // A 2000-byte payload fills the queue after a bounded number of sends.
    packet.data.assign(2000, 7);
    const auto start = std::chrono::steady_clock::now();
    int delivered = 0;
    auto result = InstanceMessenger::SendResult::Delivered;
    // Sends until a result other than Delivered comes back; the cap of 10000 ends the loop even if
    // the queue never fills.
    while (delivered < 10000 && (result = sender.TrySendToPeer("slow", packet)) ==
                                    InstanceMessenger::SendResult::Delivered)
        ++delivered;
    EXPECT_EQ(result, InstanceMessenger::SendResult::Busy) << delivered << " delivered";
    EXPECT_GT(delivered, 0);
    // Filling the queue must take under a second, which only holds if TrySendToPeer reports Busy
    // instead of blocking.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(sender.PeerListening("slow"));

    ::close(fd);  // the reader crashed: its socket file stays behind
    // The order of these three checks matters. The file remains after close, so PeerExists still
    // finds it. PeerListening then probes, finds nobody and deletes the file, which the second
    // PeerExists confirms.
    EXPECT_TRUE(sender.PeerExists("slow"));
    EXPECT_FALSE(sender.PeerListening("slow"));
    EXPECT_FALSE(sender.PeerExists("slow")) << "the stale socket is removed";
    EXPECT_FALSE(sender.PeerListening("missing"));
    // Rebinds the same path and closes it again, recreating a stale socket for TrySendToPeer.
    ASSERT_EQ(::bind(fd = ::socket(AF_UNIX, SOCK_DGRAM, 0), reinterpret_cast<sockaddr*>(&addr),
                     sizeof addr),
              0);
    ::close(fd);
    // A stale socket and a missing socket both give Gone, and the stale file is removed.
    EXPECT_EQ(sender.TrySendToPeer("slow", packet), InstanceMessenger::SendResult::Gone);
    EXPECT_FALSE(std::filesystem::exists(dir / "slow.sock"));
    EXPECT_EQ(sender.TrySendToPeer("missing", packet), InstanceMessenger::SendResult::Gone);
}

// Locks on the same folder exclude each other across objects until Release. A folder that does not
// exist gives Unavailable, not AlreadyRunning.
TEST(InstanceLock, SecondHolderIsRefusedUntilRelease) {
    TempDir dir;
    InstanceLock a, b;
    EXPECT_EQ(a.Acquire(dir.Path()), InstanceLock::Result::Acquired);
    EXPECT_EQ(b.Acquire(dir.Path()), InstanceLock::Result::AlreadyRunning);
    a.Release();
    EXPECT_EQ(b.Acquire(dir.Path()), InstanceLock::Result::Acquired);
    EXPECT_EQ(a.Acquire(dir / "missing"), InstanceLock::Result::Unavailable);
}

// A named lock is its own file, NAME.lock, held apart from the unnamed program lock. HeldElsewhere
// probes it without taking it, and a name with path parts is Unavailable.
TEST(InstanceLock, NamedLocksAreIndependentAndCanBeProbed) {
    TempDir dir;
    InstanceLock program, companion, second;
    EXPECT_FALSE(InstanceLock::HeldElsewhere(dir.Path(), "DravikAudioRecord"));
    ASSERT_EQ(program.Acquire(dir.Path()), InstanceLock::Result::Acquired);
    ASSERT_EQ(companion.Acquire(dir.Path(), "DravikAudioRecord"), InstanceLock::Result::Acquired);
    EXPECT_TRUE(std::filesystem::exists(dir / "DravikAudioRecord.lock"));
    EXPECT_EQ(second.Acquire(dir.Path(), "DravikAudioRecord"),
              InstanceLock::Result::AlreadyRunning);
    EXPECT_TRUE(InstanceLock::HeldElsewhere(dir.Path(), "DravikAudioRecord"));
    companion.Release();
    EXPECT_FALSE(InstanceLock::HeldElsewhere(dir.Path(), "DravikAudioRecord"));
    EXPECT_EQ(second.Acquire(dir.Path(), "../escape"), InstanceLock::Result::Unavailable);
}

TEST(Process, LaunchRunsTheProgramWithArgumentsAndReportsFailure) {
    TempDir dir;
    const auto marker = dir / "ran";
    // Each argument arrives whole, spaces and quotes included; the child writes them to a
    // temporary file and renames it, so the marker is complete once it exists.
    const std::string script =
        "printf '%s|%s|%s' \"$0\" \"$1\" \"$#\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"";
    // With sh -c, the argument after the script becomes $0, then $1 and $2. So $0 and $1 are the
    // two test arguments, $2 is the marker path, and $# is 2, matching the expected "arg one|it's
    // \"two\"|2".
    ASSERT_TRUE(
        LaunchProcess("/bin/sh", {"-c", script, "arg one", "it's \"two\"", marker.string()}));
    // The test polls for the marker instead of waiting on the child process.
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); ++i)
        SleepMs(10);
    std::ifstream in(marker);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "arg one|it's \"two\"|2");
    // Launching fails for a path that does not exist and for a folder.
    EXPECT_FALSE(LaunchProcess(dir / "no-such-program", {}));
    EXPECT_FALSE(LaunchProcess(dir.Path(), {}));  // a folder is no program
}
