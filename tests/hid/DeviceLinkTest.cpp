// DeviceLink against the emulated devices on the virtual bus.
#include "hid/DeviceLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Clock.h"
#include "platform/Trace.h"
#include "sim/SimTestBus.h"

using namespace dravik;
using dravik::sim::Fault;
using dravik::test::Report64;

namespace {

// BeginSession with its checksum: the sum of bytes 3..63 is 1.
const std::vector<uint8_t> kBegin = Report64("04 01 00 01");

// Each test gets its own virtual bus and link. Attach and Send wrap the two calls every test
// makes, so a test only has to describe the device, the fault and the expected result.
class DeviceLinkTest : public ::testing::Test {
  protected:
    // Plugs the named emulated device and attaches the link to its command path, passing the
    // identity's receiver flag. The device is returned so the test can inject faults and inspect
    // the requests it received.
    std::shared_ptr<sim::SimDevice> Attach(const std::string& name) {
        auto device = simBus.Plug(name);
        EXPECT_TRUE(device);
        EXPECT_TRUE(link.Attach(simBus.CommandPath(*device), device->Identity().receiver));
        return device;
    }
    // Zeroes the answer first, so bytes left by an earlier exchange cannot pass for this one's
    // reply. Returns the exchange's result code and leaves the received length in got.
    int32_t Send(const std::vector<uint8_t>& request) {
        answer.fill(0);
        return link.Exchange(request.data(), request.size(), answer.data(), answer.size(), &got);
    }

    test::SimTestBus simBus;
    DeviceLink link;
    std::array<uint8_t, 64> answer{};
    uint32_t got = 0;
};

}  // namespace

// A fresh link has a 512-byte image and chunk size 24. 513 and 70000 are refused and leave the old
// size in place, while 48 and 512 are accepted.
TEST(DeviceLinkState, ImageSizeModeAndChunkSize) {
    DeviceLink link;
    EXPECT_EQ(link.ImageSize(), 512);
    EXPECT_EQ(link.ChunkSize(), 24);  // before any mode is selected
    EXPECT_FALSE(link.ReceiverMode());
    EXPECT_FALSE(link.SetImageSize(513));
    EXPECT_EQ(link.ImageSize(), 512);
    EXPECT_TRUE(link.SetImageSize(48));
    EXPECT_FALSE(link.SetImageSize(70000));
    EXPECT_EQ(link.ImageSize(), 48);
    EXPECT_TRUE(link.SetImageSize(512));
    EXPECT_EQ(link.ImageSize(), 512);

    // Mode 2 selects receiver mode with chunks of 24, and modes 0, 1 and 7 leave it with chunks of
    // 56. Returning to 2 between them shows that every SetMode recomputes both values rather than
    // keeping the previous mode's.
    const struct {
        int mode;
        bool receiver;
        uint8_t chunk;
    } modes[] = {{2, true, 24}, {1, false, 56}, {2, true, 24}, {0, false, 56}, {7, false, 56}};
    for (const auto& m : modes) {
        link.SetMode(m.mode);
        EXPECT_EQ(link.ReceiverMode(), m.receiver) << m.mode;
        EXPECT_EQ(link.ChunkSize(), m.chunk) << m.mode;
    }
}

// The 4-byte request reaches the device as exactly kBegin, so it is padded with zeros to 64 bytes.
// The 70-byte one with a 0xEE tail is cut back to the same 64 bytes. Byte 3 of the answer echoes
// the command.
TEST_F(DeviceLinkTest, ShortRequestIsZeroPaddedAndLongOneCutTo64Bytes) {
    auto mouse = Attach("mouse");
    std::vector<uint8_t> shortRequest = {0x04, 0x01, 0x00, 0x01};
    EXPECT_EQ(Send(shortRequest), 1);
    EXPECT_EQ(got, 64u);
    std::vector<uint8_t> longRequest = kBegin;
    longRequest.resize(70, 0xEE);
    EXPECT_EQ(Send(longRequest), 1);
    auto requests = mouse->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], kBegin);
    EXPECT_EQ(requests[1], kBegin);
    EXPECT_EQ(answer[3], 0x01);
    EXPECT_FALSE(link.IsBusy());
}

// One exchange yields exactly two trace entries: the request under its label, then the reply under
// its label. Each shows 64 bytes as two rows of 32, grouped in fours.
TEST_F(DeviceLinkTest, TracesRequestAndAnswerInTheTwoLineLayout) {
    Attach("mouse");
    platform::TraceCapture capture;
    ASSERT_EQ(Send(Report64("04 25 00 03 22 00 00 00")), 1);
    const std::string zeros32 =
        "00 00 00 00   00 00 00 00   00 00 00 00   00 00 00 00  "
        "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00";
    const std::string request =
        "命令\n"
        "04 25 00 03   22 00 00 00   00 00 00 00   00 00 00 00  "
        "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00\n" +
        zeros32;
    // The mouse's factory information block: marker, firmware 0x0130, 16 slots, 32 macro units,
    // state 4, sensor 0x3104, step 50, limit 114, base 100. Checksum 0x02c6.
    const std::string reply =
        "返回\n"
        "04 c6 02 03   22 00 00 00   aa 55 30 01   00 10 20 04  "
        "00 04 31 32  72 00 64 00  00 00 00 00  00 00 00 00\n" +
        zeros32;
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], request);
    EXPECT_EQ(lines[1], reply);
}

// However often the echo is wrong, the device sees at most two writes. The ReceiverNoDevice answer
// is an ordinary mismatch on the cable and is re-sent. Only through a receiver does it end the
// exchange at once with -101 after a single write.
TEST_F(DeviceLinkTest, EchoMismatchResendsExactlyOnce) {
    const struct {
        const char* name;
        std::string device;
        Fault::Kind kind;
        uint32_t times;
        int32_t result;
        size_t writes;
    } cases[] = {
        {"one wrong echo: the re-send succeeds", "mouse", Fault::Kind::WrongEcho, 1, 1, 2},
        // Two wrong echoes: nothing answered this request, so the exchange does not succeed.
        {"two wrong echoes", "mouse", Fault::Kind::WrongEcho, 2, 0, 2},
        {"three wrong echoes: still one re-send", "mouse", Fault::Kind::WrongEcho, 3, 0, 2},
        {"0xAA on the cable is an ordinary mismatch", "mouse", Fault::Kind::ReceiverNoDevice, 1, 1,
         2},
        {"0xAA twice on the cable", "mouse", Fault::Kind::ReceiverNoDevice, 2, 0, 2},
        {"0xAA through the receiver: -101 without retry", "mouse-receiver",
         Fault::Kind::ReceiverNoDevice, 1, -101, 1},
    };
    // Unplugging and detaching at the end of each case frees the fixture's link for the next
    // case's device.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = Attach(c.device);
        Fault fault;
        fault.kind = c.kind;
        fault.times = c.times;
        fault.value = 0x02;
        device->InjectFault(fault);
        EXPECT_EQ(Send(kBegin), c.result);
        EXPECT_EQ(device->Requests().size(), c.writes);
        EXPECT_FALSE(link.IsBusy());
        device->Unplug();
        link.Detach();
    }
}

// A receiver whose device sleeps ends the exchange at the first answer with -101 and one write.
// The answer buffer keeps that reply, with 0xAA in byte 3. Once the device is awake, the same
// request succeeds.
TEST_F(DeviceLinkTest, SleepingReceiverDeviceGivesMinus101AtTheFirstAnswer) {
    auto receiver = Attach("mouse-receiver");
    receiver->SetDeviceAwake(false);
    EXPECT_EQ(Send(kBegin), -101);
    EXPECT_EQ(receiver->Requests().size(), 1u);
    EXPECT_EQ(answer[3], 0xAA);
    receiver->SetDeviceAwake(true);
    EXPECT_EQ(Send(kBegin), 1);
}

// While suspended, Exchange and FastExchange return kLinkSuspended and touch neither the bus, the
// answer nor the byte count. A closed link returns 0, also without writing. Detach clears the
// suspended flag, so the final Send gives 0 for a detached link rather than kLinkSuspended.
TEST_F(DeviceLinkTest, SuspendedLinkFailsWithoutIoAndClosedLinkFails) {
    Attach("mouse");
    const uint64_t before = simBus.bus->ReportsWritten();
    link.SetSuspended(true);
    EXPECT_EQ(Send(kBegin), kLinkSuspended);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(answer, (std::array<uint8_t, 64>{}));
    uint8_t request[64] = {4, 0, 0, 0x12}, fast[64] = {};
    EXPECT_EQ(link.FastExchange(request, 64, fast, 64, &got), kLinkSuspended);
    EXPECT_FALSE(link.IsBusy());
    EXPECT_EQ(simBus.bus->ReportsWritten(), before);

    link.SetSuspended(false);
    link.SetOpen(false);
    EXPECT_EQ(Send(kBegin), 0);
    EXPECT_FALSE(link.IsBusy());
    EXPECT_EQ(simBus.bus->ReportsWritten(), before);

    link.Detach();  // also clears the suspended flag
    link.SetSuspended(true);
    link.Detach();
    EXPECT_FALSE(link.IsSuspended());
    EXPECT_EQ(Send(kBegin), 0);
}

// With two answers withheld, the link waits out the cable time-out, writes once more, waits again
// and returns 0. The elapsed-time bounds show two waits, not one or three.
TEST_F(DeviceLinkTest, NoAnswerRetriesOnceThenGivesZero) {
    auto mouse = Attach("mouse");
    Fault fault;
    fault.kind = Fault::Kind::NoAnswer;
    fault.times = 2;
    mouse->InjectFault(fault);
    const uint64_t start = platform::NowMs();
    EXPECT_EQ(Send(kBegin), 0);
    const uint64_t elapsed = platform::NowMs() - start;
    EXPECT_EQ(mouse->Requests().size(), 2u);
    EXPECT_GE(elapsed, 2000u);  // two cable time-outs of 1000 ms
    EXPECT_LT(elapsed, 4000u);
}

// Writing to the unplugged device fails, and the result is -1 at once. The request is still
// traced, but no reply line is.
TEST_F(DeviceLinkTest, FailedWriteGivesMinusOneAtOnce) {
    auto mouse = Attach("mouse");
    mouse->Unplug();
    platform::TraceCapture capture;
    EXPECT_EQ(Send(kBegin), -1);
    EXPECT_FALSE(link.IsBusy());
    EXPECT_TRUE(capture.Contains("命令"));
    EXPECT_FALSE(capture.Contains("返回"));
}

// The 300 ms delay keeps the exchange running on the worker long enough to be seen. The polling
// loop stops as soon as it sees IsBusy or the result leaves its 99 sentinel. After the join, the
// flag must be clear.
TEST_F(DeviceLinkTest, BusyWhileAnExchangeRuns) {
    auto mouse = Attach("mouse");
    Fault slow;
    slow.kind = Fault::Kind::Delay;
    slow.delayMs = 300;
    mouse->InjectFault(slow);
    std::atomic<int32_t> result{99};
    std::thread worker([&] {
        std::array<uint8_t, 64> a{};
        uint32_t n = 0;
        result = link.Exchange(kBegin.data(), kBegin.size(), a.data(), a.size(), &n);
    });
    bool sawBusy = false;
    for (int i = 0; i < 5000 && !sawBusy && result == 99; ++i) {
        sawBusy = link.IsBusy();
        platform::SleepMs(2);
    }
    worker.join();
    EXPECT_TRUE(sawBusy);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(link.IsBusy());
}

TEST_F(DeviceLinkTest, FastExchangeReadsAgainWithoutWritingAndNeitherFlushesNorTraces) {
    auto keyboard = Attach("keyboard");
    // A stale answer of another command waits in the queue: an exchange that flushed would never
    // see it; the fast exchange reads it, finds the wrong echo and reads its own answer next.
    ASSERT_TRUE(keyboard->SendOnCommandInterface(Report64("04 02 00 02")));
    platform::TraceCapture capture;
    const auto frame = Report64("04 95 01 12 03 00 00 00 ff 80 01");
    answer.fill(0);
    // One write answered by the matching echo, 0x12 in byte 3, after one stale reply was read
    // past.
    EXPECT_EQ(link.FastExchange(frame.data(), frame.size(), answer.data(), answer.size(), &got), 1);
    EXPECT_EQ(answer[3], 0x12);
    EXPECT_EQ(keyboard->Requests().size(), 1u);
    EXPECT_TRUE(capture.Lines().empty());

    // The suspended flag stops it as it stops every exchange.
    link.SetSuspended(true);
    EXPECT_EQ(link.FastExchange(frame.data(), frame.size(), answer.data(), answer.size(), &got),
              kLinkSuspended);
    EXPECT_EQ(keyboard->Requests().size(), 1u);
    link.SetSuspended(false);
    EXPECT_EQ(link.FastExchange(frame.data(), frame.size(), answer.data(), answer.size(), &got), 1);
    EXPECT_EQ(keyboard->Requests().size(), 2u);

    // Two stale answers: the exchange reads both, gives up and leaves its own answer queued. One
    // that flushed first would have found its own answer at once.
    ASSERT_TRUE(keyboard->SendOnCommandInterface(Report64("04 02 00 02")));
    ASSERT_TRUE(keyboard->SendOnCommandInterface(Report64("04 03 00 03")));
    answer.fill(0);
    // After reading the two stale answers the fast exchange returns 0, and the buffer holds the
    // last one it read, echo 0x03.
    EXPECT_EQ(link.FastExchange(frame.data(), frame.size(), answer.data(), answer.size(), &got), 0);
    EXPECT_EQ(answer[3], 0x03);
    EXPECT_EQ(keyboard->Requests().size(), 3u);
    answer.fill(0);
    // Reading the wired channel directly shows that the exchange's own answer was still queued.
    ASSERT_TRUE(link.Wired().Read(answer.data(), answer.size(), &got, 1000));
    EXPECT_EQ(answer[3], 0x12);
}

// The fast exchange reports a sleeping device behind the receiver with the same -101 as Exchange.
TEST_F(DeviceLinkTest, FastExchangeThroughASleepingReceiverGivesMinus101) {
    auto receiver = Attach("keyboard-receiver");
    receiver->SetDeviceAwake(false);
    const auto frame = Report64("04 95 01 12 03 00 00 00 ff 80 01");
    EXPECT_EQ(link.FastExchange(frame.data(), frame.size(), answer.data(), answer.size(), &got),
              -101);
}
