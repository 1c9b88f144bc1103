// Messages from another process (the instance socket) are an allow-list of messages
// whose parameters are plain values, each range-checked; everything else is dropped and traced.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "app/MainWnd.h"
#include "app/OutsideMessages.h"
#include "app/RegisteredMessageTable.h"
#include "platform/Folders.h"
#include "platform/InstanceMessenger.h"
#include "platform/RegisteredMessages.h"
#include "platform/Trace.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"
#include "ui/MenuWnd.h"
#include "ui/Messages.h"

using namespace dravik;
using dravik::test::Slurp;
using dravik::test::TempDir;
using dravik::test::WaitFor;

namespace {

platform::InstancePacket Plain(uint32_t id, uint64_t w, int64_t l) {
    platform::InstancePacket p;
    p.id = id;
    p.wParam = w;
    p.lParam = l;
    return p;
}

platform::InstancePacket Named(const std::string& name, uint64_t w, int64_t l) {
    platform::InstancePacket p;
    p.name = name;
    p.wParam = w;
    p.lParam = l;
    return p;
}

class OutsideMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterStaticMessages();
        RegisterProductIdentityMessage();
        RegisterGuidMessages();
    }
};

TEST_F(OutsideMessagesTest, NoPlainMessageNumberCrosses) {
    platform::TraceCapture trace;
    // Every plain number, with a pointer-like lParam: 0x479 (menu command) read it as a pointer.
    for (uint32_t id = 1; id <= 0xFFFF; ++id)
        EXPECT_FALSE(AdmitOutsideMessage(Plain(id, 0xFFFF, 0x4141414141)).has_value()) << id;
    EXPECT_FALSE(AdmitOutsideMessage(Plain(ui::kMenuCommandMessage, 0, 0x41414141)));
    EXPECT_FALSE(AdmitOutsideMessage(Plain(kWmDpiChanged, 0xFFFF, 0)));
    EXPECT_FALSE(AdmitOutsideMessage(Plain(0xFFFFFFFFu, 0, 0)));
    EXPECT_GE(trace.Count("instance message dropped: a plain message number"), 0xFFFFu);
}

TEST_F(OutsideMessagesTest, OnlyListedNamesWithParametersInRange) {
    // Hook records and mouse messages carry pointers or belong to this process only.
    for (const char* n : kHookMessageNames)
        EXPECT_FALSE(AdmitOutsideMessage(Named(n, 0, 0x41414141))) << n;
    for (const char* n : kMouseMessageNames)
        EXPECT_FALSE(AdmitOutsideMessage(Named(n, 0, 0))) << n;
    EXPECT_FALSE(AdmitOutsideMessage(Named(kGuidMessageNames[4], 0, 0)));
    EXPECT_FALSE(AdmitOutsideMessage(Named("SomethingElse", 0, 0)));
    // An unknown name registers nothing: a flood of names cannot fill the message range.
    EXPECT_FALSE(platform::RegisteredMessageName(0xFFFF).has_value() &&
                 *platform::RegisteredMessageName(0xFFFF) == "SomethingElse");

    for (size_t i = 0; i < kOutsideMessageCount; ++i) {
        const OutsideMessageRule& r = kOutsideMessages[i];
        auto in = AdmitOutsideMessage(Named(r.name, r.wMax, r.lMax));
        ASSERT_TRUE(in) << r.name;
        EXPECT_EQ(in->id, platform::RegisterMessage(r.name));
        EXPECT_EQ(in->wParam, r.wMax);
        EXPECT_EQ(in->lParam, r.lMax);
        EXPECT_TRUE(AdmitOutsideMessage(Named(r.name, r.wMin, r.lMin))) << r.name;
        EXPECT_FALSE(AdmitOutsideMessage(Named(r.name, r.wMax + 1, r.lMin))) << r.name;
        EXPECT_FALSE(AdmitOutsideMessage(Named(r.name, r.wMin, r.lMax + 1))) << r.name;
        EXPECT_FALSE(AdmitOutsideMessage(Named(r.name, r.wMin, r.lMin - 1))) << r.name;
        EXPECT_FALSE(AdmitOutsideMessage(Named(r.name, ~uint64_t{0}, INT64_MIN))) << r.name;
        auto data = Named(r.name, r.wMin, r.lMin);
        data.kind = platform::InstancePacket::Kind::CopyData;
        EXPECT_FALSE(AdmitOutsideMessage(data)) << r.name;
    }
    // Names compare case-insensitively, as registered names do.
    EXPECT_TRUE(AdmitOutsideMessage(Named("dravik", 0, 1)));
    EXPECT_FALSE(AdmitOutsideMessage(Named("Game_Start", 0, 21)));
    EXPECT_FALSE(AdmitOutsideMessage(Named("Game_Start", 3, 1)));
}

// The program itself: a packet that posts 0x479 with a pointer-like lParam crashed it (SIGSEGV),
// WM_DPICHANGED with a huge value overflowed. Every plain id and every registered name of ours
// goes through the socket with hostile parameters; the program keeps running and still answers.
TEST(OutsideMessagesProgram, HostilePacketsThroughTheSocketAreDropped) {
    TempDir dir;
    std::filesystem::create_directories(dir / "runtime");
    const std::vector<std::pair<std::string, std::string>> env = {
        {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
        {"XDG_CONFIG_HOME", (dir / "config").string()},
        {"XDG_DATA_HOME", (dir / "data").string()},
        {"DRAVIK_TRACE", (dir / "trace.log").string()}};
    test::Subprocess program({test::ProgramPath(), "--headless"}, env);
    const auto folder = dir / "runtime" / "Dravik";
    auto listening = [&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.path().filename().string().rfind("inst-", 0) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(listening));
    ASSERT_TRUE(WaitFor(
        [&] { return Slurp(dir / "trace.log").find("软件标示 ") != std::string::npos; }, 10000));
    platform::InstanceMessenger messenger(folder);
    // Each packet is delivered: a full socket queue (ten datagrams by default) is waited out.
    auto deliver = [&](const platform::InstancePacket& p) {
        for (int tries = 0; tries < 2000; ++tries) {
            if (messenger.Broadcast(p) == 1)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    EXPECT_TRUE(deliver(Plain(ui::kMenuCommandMessage, 0, 0x4141414141)));
    EXPECT_TRUE(deliver(Plain(kWmDpiChanged, 0xFFFF, 0)));
    EXPECT_TRUE(deliver(Plain(kWmDpiChanged, 0xFFFE, 0)));
    for (const char* n : kHookMessageNames)
        EXPECT_TRUE(deliver(Named(n, 0, 0x4141414141)));
    for (const char* n : kGameMessageNames)
        EXPECT_TRUE(deliver(Named(n, 0, 0x103)));
    EXPECT_TRUE(deliver(Named(kGuidMessageNames[2], 1, 0x4141414141)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(program.Wait(0), -1) << Slurp(dir / "trace.log");
    // The sweep: every plain id with both parameters hostile.
    for (uint32_t id = 1; id <= 0xFFFF; ++id)
        ASSERT_TRUE(deliver(Plain(id, ~uint64_t{0}, 0x4141414141)))
            << "the program stopped reading its socket at id " << id;
    EXPECT_TRUE(WaitFor(
        [&] {
            messenger.Broadcast(Named("Dravik", 0, 1));  // again, if the queue was full
            return Slurp(dir / "trace.log").find("instance message Dravik wParam 0 lParam 1") !=
                   std::string::npos;
        },
        20000));
    const std::string log = Slurp(dir / "trace.log");
    EXPECT_NE(log.find("instance message dropped: a plain message number (1145"),
              std::string::npos);
    EXPECT_NE(log.find("instance message dropped: a parameter out of range (Game_Start"),
              std::string::npos);
    EXPECT_EQ(program.Wait(0), -1) << "the program ended";
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10000), 0);
}

}  // namespace
