// The command set against the emulated devices: request bytes, chunking, result mapping.
#include "protocol/CommandSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/Clock.h"
#include "platform/Trace.h"
#include "protocol/CommandSequences.h"
#include "sim/SimTestBus.h"

using namespace dravik;
using dravik::sim::Area;
using dravik::sim::Fault;
using dravik::test::Commands;
using dravik::test::Report64;

namespace {

// Fixture shared by every test here: an emulated bus and one DeviceLink that Attach rebinds to
// whichever emulated device a test plugs in, plus helpers that turn the requests a device recorded
// into (length, address) lists and build the expected lists and test data.
class CommandSetTest : public ::testing::Test {
  protected:
    std::shared_ptr<sim::SimDevice> Attach(const std::string& name) {
        auto device = simBus.Plug(name);
        EXPECT_TRUE(device);
        // Detaching first lets the one fixture link move from device to device within a single
        // test, as the loops over cases do.
        link.Detach();
        // The receiver flag from the device identity sets the link's mode; the chunk tests show it
        // as 24-byte chunks through a receiver and 56 on the cable.
        EXPECT_TRUE(link.Attach(simBus.CommandPath(*device), device->Identity().receiver));
        return device;
    }
    // (length, address) of every request with this command byte.
    static std::vector<std::pair<int, int>> Chunks(const sim::SimDevice& device, uint8_t command) {
        // Request layout read here: byte 3 is the command, byte 4 the chunk length and bytes 5 and
        // 6 a little-endian address, so "04 bd 00 05 38 80 00 00" becomes (56, 0x80); requests of
        // other commands are skipped.
        std::vector<std::pair<int, int>> out;
        for (const auto& r : device.Requests())
            if (r[3] == command)
                out.emplace_back(r[4], r[5] | r[6] << 8);
        return out;
    }
    static std::vector<std::pair<int, int>> Expected(std::initializer_list<int> lengths,
                                                     int base = 0) {
        // Lengths are laid end to end from base: Expected({24, 6}, 1024) gives (24, 1024) then (6,
        // 1048); an empty list gives an empty vector, the shape of a transfer that sends nothing.
        std::vector<std::pair<int, int>> out;
        int at = base;
        for (int n : lengths) {
            out.emplace_back(n, at);
            at += n;
        }
        return out;
    }
    static std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
        // Byte i is seed + 7i wrapped to 8 bits, so seed 3 starts 3, 10, 17; different seeds keep
        // buffers of the same length distinct, and a shifted or dropped chunk shows up as a
        // mismatch.
        std::vector<uint8_t> out(n);
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(seed + i * 7);
        return out;
    }

    // Each test plugs its devices in here; its bus counts every report written, which the
    // suspended-link test compares.
    test::SimTestBus simBus;
    DeviceLink link;
};

}  // namespace

// One request per command, byte for byte, checksum included (hand-computed).
TEST_F(CommandSetTest, RequestBytesOfEveryCommand) {
    // Bytes 0 to 33 count up, so the WriteDeviceInfo golden shows the whole 34-byte (0x22) payload
    // after the eight-byte header.
    std::vector<uint8_t> info(34);
    for (size_t i = 0; i < info.size(); ++i)
        info[i] = static_cast<uint8_t>(i);
    // Large enough for any read below; only the request bytes are checked, not what lands here.
    uint8_t sink[512] = {};
    const uint8_t three[] = {0x11, 0x22, 0x33};
    const uint8_t key[] = {0x10, 0x01, 0x00};
    const uint8_t rgb[] = {0x01, 0x02, 0x03};
    const uint8_t frame[] = {0xFF, 0x80, 0x01};
    const uint8_t macro[] = {0xAA, 0x55, 0x22, 0x00};
    const uint8_t shoot[] = {0xAA, 0x55};
    // Each case names the emulated device, the command byte and the golden first request; bank
    // addresses show as bank times the bank size, so bank 2 of 512 is 00 04 (1024) and bank 1 is
    // 00 02 (512).
    const struct {
        const char* device;
        uint8_t command;
        std::function<void(DeviceLink&)> call;
        const char* golden;
    } cases[] = {
        {"keyboard", 0x01, [](DeviceLink& l) { BeginSession(l); }, "04 01 00 01"},
        {"keyboard", 0x02, [](DeviceLink& l) { EndSession(l); }, "04 02 00 02"},
        {"keyboard", 0x03, [&](DeviceLink& l) { ReadDeviceInfo(l, sink); },
         "04 25 00 03 22 00 00 00"},
        {"keyboard", 0x04, [&](DeviceLink& l) { WriteDeviceInfo(l, info.data()); },
         "04 57 02 04 22 00 00 00 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 "
         "14 15 16 17 18 19 1a 1b 1c 1d 1e 1f 20 21"},
        {"mouse", 0x05, [&](DeviceLink& l) { ReadProfileBlock(l, sink, 86, 0x80); },
         "04 bd 00 05 38 80 00 00"},
        {"keyboard", 0x06, [&](DeviceLink& l) { WriteProfileBlock(l, three, 3, 0x19); },
         "04 88 00 06 03 19 00 00 11 22 33"},
        {"keyboard", 0x07,
         [&](DeviceLink& l) {
             // With an image size of 48 the first read request asks for 0x30 bytes, which fits in
             // one cable chunk.
             l.SetImageSize(48);
             ReadConfigImage(l, sink);
         },
         "04 37 00 07 30 00 00 00"},
        {"keyboard", 0x09,
         [&](DeviceLink& l) {
             // An image size of 3 makes the three key bytes the whole image, so the single request
             // carries them after the header.
             l.SetImageSize(3);
             WriteConfigImage(l, key, 0);
         },
         "04 1d 00 09 03 00 00 00 10 01 00"},
        {"keyboard", 0x0A, [&](DeviceLink& l) { ReadBankImage(l, sink, 12, 2, 512); },
         "04 1a 00 0a 0c 00 04 00"},
        {"keyboard", 0x0B, [&](DeviceLink& l) { WriteBankImage(l, rgb, 3, 1, 512); },
         "04 16 00 0b 03 00 02 00 01 02 03"},
        {"keyboard", 0x12, [&](DeviceLink& l) { WriteLightFrame(l, frame, 3); },
         "04 95 01 12 03 00 00 00 ff 80 01"},
        {"keyboard", 0x15, [&](DeviceLink& l) { WriteMacroData(l, macro, 4); },
         "04 3a 01 15 04 00 00 00 aa 55 22 00"},
        {"mouse", 0x17, [&](DeviceLink& l) { WriteShootData(l, shoot, 2); },
         "04 18 01 17 02 00 00 00 aa 55"},
        {"keyboard", 0x1A, [&](DeviceLink& l) { ReadPowerStatus(l, sink, 6, 0); },
         "04 20 00 1a 06 00 00 00"},
        {"keyboard", 0x1B,
         [&](DeviceLink& l) {
             // The aux read asks for 0x10 = 16 bytes, a third of the 48-byte image size.
             l.SetImageSize(48);
             ReadAuxImage(l, sink);
         },
         "04 2b 00 1b 10 00 00 00"},
        {"keyboard", 0x1C, [](DeviceLink& l) { ResumeLightControl(l); }, "04 1c 00 1c"},
        {"keyboard-receiver", 0xAA, [](DeviceLink& l) { QueryReceiverLink(l); }, "04 aa 00 aa"},
    };
    // Every case gets a freshly plugged device, so front() is this case's first request; only that
    // first request is compared, even where the transfer needs more chunks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        auto device = Attach(c.device);
        c.call(link);
        auto requests = device->Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front(), Report64(c.golden));
        EXPECT_EQ(requests.front()[3], c.command);
        device->Unplug();
    }
}

TEST_F(CommandSetTest, ChunkCountsFollowTheLinkChunkSize) {
    auto image = Pattern(512, 3);
    uint8_t sink[512] = {};
    // Cable chunks are 56 bytes and receiver chunks 24, except shoot data, which keeps 56 either
    // way: 512 = 9 × 56 + 8 on the cable, 21 × 24 + 8 through the receiver, 34 = 24 + 10, 120 = 56
    // + 56 + 8, and the aux read of 512 / 3 = 170 bytes is 3 × 56 + 2.
    const struct {
        const char* name;
        const char* device;
        uint8_t command;
        std::function<int32_t(DeviceLink&)> call;
        std::vector<std::pair<int, int>> chunks;
    } cases[] = {
        {"512-byte image on the cable", "keyboard", 0x09,
         [&](DeviceLink& l) { return WriteConfigImage(l, image.data(), 0); },
         Expected({56, 56, 56, 56, 56, 56, 56, 56, 56, 8})},
        {"512-byte image through the receiver", "keyboard-receiver", 0x07,
         [&](DeviceLink& l) { return ReadConfigImage(l, sink); },
         Expected({24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
                   24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 8})},
        {"information block on the cable", "mouse", 0x03,
         [&](DeviceLink& l) { return ReadDeviceInfo(l, sink); }, Expected({34})},
        {"information block through the receiver", "mouse-receiver", 0x03,
         [&](DeviceLink& l) { return ReadDeviceInfo(l, sink); }, Expected({24, 10})},
        {"shoot data keeps 56-byte chunks through the receiver", "mouse-receiver", 0x17,
         [&](DeviceLink& l) { return WriteShootData(l, image.data(), 120); },
         Expected({56, 56, 8})},
        {"bank 2 addressed from 1024", "keyboard-receiver", 0x0A,
         [&](DeviceLink& l) { return ReadBankImage(l, sink, 30, 2); }, Expected({24, 6}, 1024)},
        {"aux image is a third of the image size", "keyboard", 0x1B,
         [&](DeviceLink& l) { return ReadAuxImage(l, sink); }, Expected({56, 56, 56, 2})},
        {"a total of 0 sends nothing", "mouse", 0x15,
         [&](DeviceLink& l) { return WriteMacroData(l, image.data(), 0); }, Expected({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = Attach(c.device);
        // Set after Attach and before each call, so every image-sized transfer, the aux read
        // included, works from 512 bytes.
        link.SetImageSize(512);
        // Success is 1 in every case, the zero-length macro write included, even though it sends
        // nothing.
        EXPECT_EQ(c.call(link), 1);
        EXPECT_EQ(Chunks(*device, c.command), c.chunks);
        device->Unplug();
    }
}

TEST_F(CommandSetTest, ChunkedTransfersRoundTripThroughDeviceMemory) {
    // The receiver path means 24-byte chunks, so the 512-byte image goes out and comes back in 22
    // requests each way; any chunk with a wrong address or length would show in the memory
    // compare.
    auto keyboard = Attach("keyboard-receiver");
    auto image = Pattern(512, 1);
    ASSERT_EQ(WriteConfigImage(link, image.data(), 0), 1);
    EXPECT_EQ(keyboard->Memory()->Bytes(Area::Image), image);
    // Filled with 0xEE so that a chunk the read never delivered would show as a mismatch.
    std::vector<uint8_t> back(512, 0xEE);
    ASSERT_EQ(ReadConfigImage(link, back.data()), 1);
    EXPECT_EQ(back, image);

    auto bank = Pattern(40, 9);
    ASSERT_EQ(WriteBankImage(link, bank.data(), 40, 3), 1);
    auto banks = keyboard->Memory()->Bytes(Area::Banks);
    // Bank 3 lies at 3 × 512 = 1536 in the banks area; the 40 bytes travel as 24 + 16 through the
    // receiver.
    EXPECT_TRUE(std::equal(bank.begin(), bank.end(), banks.begin() + 3 * 512));
    std::vector<uint8_t> bankBack(40);
    ASSERT_EQ(ReadBankImage(link, bankBack.data(), 40, 3), 1);
    EXPECT_EQ(bankBack, bank);

    uint8_t power[6] = {};
    ASSERT_EQ(ReadPowerStatus(link, power, 6, 0), 1);
    // The expected six bytes are what the emulated device answers for power status at offset 0.
    EXPECT_EQ(std::vector<uint8_t>(power, power + 6), (std::vector<uint8_t>{100, 2, 0, 0, 0, 0}));
}

TEST_F(CommandSetTest, ImageWriteToAnotherBankSendsNothing) {
    auto mouse = Attach("mouse");
    uint8_t image[512] = {};
    // Only bank 0 is accepted for the image: both 1 and -1 give -201 and the request log stays
    // empty, so the check comes before any exchange.
    EXPECT_EQ(WriteConfigImage(link, image, 1), -201);
    EXPECT_EQ(WriteConfigImage(link, image, -1), -201);
    EXPECT_TRUE(mouse->Requests().empty());
}

TEST_F(CommandSetTest, StatusInTheMiddleOfAWriteStopsTheTransfer) {
    const struct {
        uint8_t status;
        int32_t result;
    } cases[] = {{0xFE, -103}, {0xFF, -102}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto keyboard = Attach("keyboard");
        Fault fault;
        fault.kind = Fault::Kind::Status;
        fault.command = 0x09;
        // With skip 2 the first two 0x09 requests are answered normally and the third gets the
        // injected status byte, which is why three chunks appear in the log.
        fault.skip = 2;
        fault.value = c.status;
        keyboard->InjectFault(fault);
        auto image = Pattern(512, 5);
        // 0xFE maps to -103 and 0xFF to -102, and the transfer stops at the refused chunk, so no
        // fourth request follows.
        EXPECT_EQ(WriteConfigImage(link, image.data(), 0), c.result);
        EXPECT_EQ(Chunks(*keyboard, 0x09), Expected({56, 56, 56}));
        auto stored = keyboard->Memory()->Bytes(Area::Image);
        // The two accepted chunks cover bytes 0 to 111 (2 × 56).
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + 112, stored.begin()));
        EXPECT_EQ(stored[112], 0);  // the refused chunk and everything after it stay unwritten
        keyboard->Unplug();
    }
}

TEST_F(CommandSetTest, DeviceInfoIsCopiedOnlyWhenEveryChunkArrived) {
    auto receiver = Attach("mouse-receiver");
    Fault fault;
    fault.kind = Fault::Kind::Status;
    fault.command = 0x03;
    // Through the receiver the 34-byte block takes two chunks (24 + 10); skip 1 lets the first
    // through and refuses the second.
    fault.skip = 1;
    fault.value = 0xFF;
    receiver->InjectFault(fault);
    std::vector<uint8_t> info(34, 0xEE);
    EXPECT_EQ(ReadDeviceInfo(link, info.data()), -102);
    // The partly received data never reaches the caller's buffer, which keeps its 0xEE fill.
    EXPECT_EQ(info, std::vector<uint8_t>(34, 0xEE));
    EXPECT_EQ(receiver->RequestCount(0x03), 2u);

    DeviceInfoBlock block;
    // This second read succeeds, so the injected fault does not fire again; the expected values
    // below are those of the emulated receiver's information block.
    ASSERT_EQ(ReadDeviceInfo(link, block), 1);
    EXPECT_TRUE(block.HasMarker());
    EXPECT_EQ(block.ImageUnits(), 16);
    EXPECT_EQ(block.ImageSize(), 48u);
    EXPECT_EQ(block.MacroCapacity(), 4096u);
    EXPECT_TRUE(block.IsCurrent());
    EXPECT_FALSE(block.NeedsUpgrade());
    EXPECT_EQ(block.SensorId(), 0x3104);
    EXPECT_EQ(block.DpiStep(), 50);
    EXPECT_EQ(block.DpiCodeLimit(), 114);
    EXPECT_EQ(block.DpiBase(), 100);
}

TEST_F(CommandSetTest, ReceiverQueryIsATruthValue) {
    auto mouse = Attach("mouse");
    EXPECT_TRUE(QueryReceiverLink(link));  // on the cable: at once, without any exchange
    EXPECT_TRUE(mouse->Requests().empty());

    auto receiver = Attach("mouse-receiver");
    EXPECT_TRUE(QueryReceiverLink(link));
    // With the device asleep the query answers false and a session start fails with -101.
    receiver->SetDeviceAwake(false);
    EXPECT_FALSE(QueryReceiverLink(link));
    EXPECT_EQ(BeginSession(link), -101);
    Fault fault;
    fault.kind = Fault::Kind::Status;
    fault.value = 0xFE;
    receiver->SetDeviceAwake(true);
    receiver->InjectFault(fault);
    EXPECT_FALSE(QueryReceiverLink(link));
    // One 0xAA request for each of the three receiver queries, including the one answered with the
    // injected status.
    EXPECT_EQ(receiver->RequestCount(0xAA), 3u);
}

// A link held for a firmware update fails every command with its own code, delivers nothing
// and sends nothing, by cable and through the receiver.
TEST_F(CommandSetTest, SuspendedLinkFailsEveryCommandWithoutIo) {
    for (const char* kind : {"mouse", "mouse-receiver"}) {
        SCOPED_TRACE(kind);
        link.Detach();
        auto device = Attach(kind);
        // Counting every report the bus received, not only one device's log, proves that no
        // command below reached the wire.
        const uint64_t before = simBus.bus->ReportsWritten();
        link.SetSuspended(true);
        std::vector<uint8_t> image(512, 0xEE);
        link.SetImageSize(48);
        EXPECT_EQ(ReadConfigImage(link, image.data()), kResultSuspended);
        EXPECT_EQ(image, std::vector<uint8_t>(512, 0xEE));
        std::vector<uint8_t> info(34, 0xEE);
        EXPECT_EQ(ReadDeviceInfo(link, info.data()), kResultSuspended);
        EXPECT_EQ(info, std::vector<uint8_t>(34, 0xEE));
        EXPECT_EQ(WriteConfigImage(link, image.data(), 0), kResultSuspended);
        EXPECT_EQ(BeginSession(link), kResultSuspended);
        EXPECT_EQ(WriteProfileBlock(link, image.data(), 86, 0), kResultSuspended);
        // Any result but success passes here; no particular code is required.
        EXPECT_NE(WriteLightFrame(link, image.data(), 100), kResultSuccess);
        // The query may still answer true, but only on a link that is not in receiver mode.
        EXPECT_FALSE(QueryReceiverLink(link) && link.ReceiverMode());
        EXPECT_NE(ReadConfiguration(link, DeviceFamily::Mouse).stop, ConfigurationRead::Stop::None);
        const ConfigurationWrite write =
            WriteConfiguration(link, ConfigurationData::Macros, image.data(), 16);
        // The configuration write may report that it skipped the data instead of failing with the
        // suspended code.
        EXPECT_TRUE(write.skipped || write.result == kResultSuspended);
        EXPECT_EQ(simBus.bus->ReportsWritten(), before);
        // Cleared at the end of each pass, so the next device starts on a link that is not
        // suspended.
        link.SetSuspended(false);
    }
}

TEST_F(CommandSetTest, LightFrameIsDroppedWhileTheLinkIsBusyAndStillSucceeds) {
    auto keyboard = Attach("keyboard");
    Fault slow;
    slow.kind = Fault::Kind::Delay;
    slow.command = 0x01;
    slow.delayMs = 400;
    keyboard->InjectFault(slow);
    // The 400 ms delay on 0x01 keeps the session start, and with it the link's busy state, running
    // on another thread while the light frame is written.
    std::thread configuration([&] { EXPECT_EQ(BeginSession(link), 1); });
    // Polls for up to about ten seconds in 1 ms sleeps, so the write below is sure to meet the
    // busy link.
    for (int i = 0; i < 10000 && !link.IsBusy(); ++i)
        platform::SleepMs(1);
    ASSERT_TRUE(link.IsBusy());

    auto frame = Pattern(510, 2);
    // Started before the write so it records the drop message for each chunk.
    platform::TraceCapture capture;
    // 510 bytes make ten cable chunks (9 × 56 + 6); each is dropped while the link is busy, yet
    // the call reports 1 and no 0x12 request reaches the device.
    EXPECT_EQ(WriteLightFrame(link, frame.data(), 510), 1);
    // Joined before the second write so that the link is idle by then.
    configuration.join();
    EXPECT_EQ(capture.Count("放弃灯光数据"), 10u);  // every chunk met the busy link
    EXPECT_EQ(keyboard->RequestCount(0x12), 0u);

    // Once the link is idle the frame goes out in cable chunks and lands in the frame area.
    EXPECT_EQ(WriteLightFrame(link, frame.data(), 510), 1);
    EXPECT_EQ(Chunks(*keyboard, 0x12), Expected({56, 56, 56, 56, 56, 56, 56, 56, 56, 6}));
    auto stored = keyboard->Memory()->Bytes(Area::Frame);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), stored.begin()));
}

TEST_F(CommandSetTest, TwoThreadsInterleavingCommandsOnOneLinkStayMatched) {
    auto keyboard = Attach("keyboard");
    auto image = Pattern(512, 11);
    // Preloading the image and profile areas lets each reader compare what it gets with known
    // bytes.
    keyboard->Memory()->Set(Area::Image, image);
    auto profile = Pattern(45, 77);
    keyboard->Memory()->Set(Area::Profile, profile);
    link.SetImageSize(512);

    // Both readers queue on the command lock while this thread holds it, the image reader
    // first; from then on the fair lock hands it over between their exchanges.
    auto& lane = link.CommandLock();
    // Polls the lock's waiter count for up to about ten seconds and reports whether it reached the
    // wanted number.
    auto queuedOn = [&](uint64_t waiting) {
        for (int i = 0; i < 10000 && lane.Waiting() < waiting; ++i)
            platform::SleepMs(1);
        return lane.Waiting() >= waiting;
    };
    // Held by this thread so each reader queues in turn: the image reader is seen waiting before
    // the profile reader starts, which fixes their order in the fair lock.
    lane.lock();
    std::atomic<int> failures{0};
    std::thread imageReader([&] {
        for (int round = 0; round < 2; ++round) {
            std::vector<uint8_t> got(512);
            if (ReadConfigImage(link, got.data()) != 1 || got != image)
                ++failures;
        }
    });
    const bool imageQueued = queuedOn(1);
    std::thread profileReader([&] {
        for (int round = 0; round < 20; ++round) {
            std::vector<uint8_t> got(45);
            if (ReadProfileBlock(link, got.data(), 45, 0) != 1 || got != profile)
                ++failures;
        }
    });
    const bool profileQueued = queuedOn(2);
    // Released once both readers are queued or the polls give up; the flags are checked
    // afterwards, so the readers are never left blocked.
    lane.unlock();
    EXPECT_TRUE(imageQueued && profileQueued);
    imageReader.join();
    profileReader.join();
    EXPECT_EQ(failures, 0);
    // The two transfers really did interleave chunk by chunk.
    auto commands = Commands(keyboard->Requests());
    auto firstProfile = std::find(commands.begin(), commands.end(), 0x05);
    auto lastImage = std::find(commands.rbegin(), commands.rend(), 0x07);
    ASSERT_NE(firstProfile, commands.end());
    // rend() - lastImage - 1 turns the reverse iterator into the forward index of the last image
    // request; a profile request before it means the transfers were mixed rather than run one
    // after the other.
    EXPECT_LT(firstProfile - commands.begin(), commands.rend() - lastImage - 1);
    // Every exchange was sent once: no answer went astray and needed a re-send.
    EXPECT_EQ(commands.size(), 20u + 20u);
}

TEST_F(CommandSetTest, DisconnectInTheMiddleOfATransfer) {
    auto keyboard = Attach("keyboard");
    // Taken before the fault unplugs the device, so the bus can be searched for it afterwards.
    const int busId = keyboard->BusId();
    Fault unplug;
    unplug.kind = Fault::Kind::Disconnect;
    unplug.command = 0x15;
    unplug.skip = 2;
    keyboard->InjectFault(unplug);
    // 300 bytes would be six chunks (5 × 56 + 20); skip 2 puts the disconnect on the third.
    auto macro = Pattern(300, 4);
    // The third chunk is written, never answered, and its re-send finds the device gone.
    EXPECT_EQ(WriteMacroData(link, macro.data(), 300), -1);
    // Exactly three 0x15 requests reached the device, so the re-send did not.
    EXPECT_EQ(keyboard->RequestCount(0x15), 3u);
    auto ids = simBus.bus->DeviceIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), busId), 0);
    // After the disconnect the link fails further commands with -1 too.
    EXPECT_EQ(BeginSession(link), -1);
}

TEST_F(CommandSetTest, EachCommandTakesItsOwnLane) {
    auto keyboard = Attach("keyboard");
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Runs call on another thread while this one holds the given locks; true when the call
    // completed without waiting for them.
    auto completesWhileHeld = [&](std::vector<platform::FairRecursiveMutex*> held,
                                  std::function<int32_t()> call) {
        // Taken before the worker starts, so any wait the call makes must be on one of these
        // locks.
        for (auto* m : held)
            m->lock();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            EXPECT_EQ(call(), 1);
            done = true;
        });
        // Either the call ends, or it queues on one of the held locks and waits for it.
        auto waitsForAHeldLock = [&] {
            return std::any_of(held.begin(), held.end(), [](auto* m) { return m->Waiting() > 0; });
        };
        // Polls for up to about ten seconds: either the call has finished, or a held lock shows a
        // waiter, meaning the call queued on it.
        for (int i = 0; i < 10000 && !done && !waitsForAHeldLock(); ++i)
            platform::SleepMs(1);
        // Read before unlocking, since releasing the locks lets a queued call run on and set done.
        const bool completed = done;
        for (auto* m : held)
            m->unlock();
        // The worker is joined after the unlock either way, so a call that waited still runs and
        // is checked for 1.
        worker.join();
        return completed;
    };
    auto& command = link.CommandLock();
    auto& light = link.LightLock();
    // Bank writes and light frames do not wait on the command lock; bank writes wait on the light
    // lock, bank reads on the command lock, and shoot data to the mouse takes neither.
    EXPECT_TRUE(completesWhileHeld({&command}, [&] { return WriteBankImage(link, data, 8, 1); }));
    EXPECT_TRUE(completesWhileHeld({&command}, [&] { return WriteLightFrame(link, data, 8); }));
    EXPECT_FALSE(completesWhileHeld({&light}, [&] { return WriteBankImage(link, data, 8, 1); }));
    EXPECT_FALSE(
        completesWhileHeld({&command}, [&] { return ReadBankImage(link, nullptr, 8, 1); }));
    auto mouse = Attach("mouse");
    EXPECT_TRUE(
        completesWhileHeld({&command, &light}, [&] { return WriteShootData(link, data, 8); }));
    // The eight bytes of shoot data went out as a single request.
    EXPECT_EQ(mouse->RequestCount(0x17), 1u);
}
