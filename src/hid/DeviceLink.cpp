/*
 * Carries out the command exchange with one device over its wired or receiver HID interface.
 * Attach, HandOver and Detach open or close the interfaces under the exchange lock and keep the
 * open flag and the mode in step. Exchange and FastExchange copy the request into a zero-padded
 * 64-byte report, write it, read an answer, and accept the answer only when its byte 3 echoes the
 * request's command byte. Both refuse at once when the link is suspended, and both hold the busy
 * count up for their whole duration.
 */
#include "hid/DeviceLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Trace.h"

namespace dravik {
namespace {

// Keeps the busy count up for the life of one exchange.
class BusyScope {
  public:
    // The count goes up in the constructor and down in the destructor, so every return path of an
    // exchange, early failures included, brings it back down.
    explicit BusyScope(std::atomic<int>& count) : count_(count) { ++count_; }
    ~BusyScope() { --count_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    std::atomic<int>& count_;
};

// Needs 32 readable bytes at b; the formatted line fits in the 160-character buffer.
void FormatLine(const uint8_t* b, std::string& out) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "%02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x   "
                  "%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  "
                  "%02x %02x %02x %02x  %02x %02x %02x %02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12],
                  b[13], b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21], b[22], b[23],
                  b[24], b[25], b[26], b[27], b[28], b[29], b[30], b[31]);
    out += line;
}

void TraceReport(const char* title, const uint8_t* bytes, size_t length) {
    if (!platform::TraceEnabled())
        return;
    // At most 64 bytes are copied into a zeroed report, so a short or null answer still traces as
    // a full report padded with zeros.
    uint8_t report[kCommandReportSize] = {};
    if (bytes)
        std::memcpy(report, bytes, std::min(length, kCommandReportSize));
    platform::TraceText(std::string(title) + "\n" + DeviceLink::FormatReport(report));
}

// True when the answer echoes the request's command byte.
bool Echoes(const uint8_t* answer, size_t answerLength, uint8_t command) {
    // Requiring more than three bytes keeps index 3 in range.
    return answer && answerLength > 3 && answer[3] == command;
}

bool IsReceiverNoDevice(const uint8_t* answer, size_t answerLength) {
    return answer && answerLength > 3 && answer[3] == kReceiverNoDeviceEcho;
}

}  // namespace

DeviceLink::DeviceLink() = default;

DeviceLink::~DeviceLink() {
    // Clearing the open flag first means the generation counts this close only if the link was
    // open.
    SetOpen(false);
    wired_.Close();
    receiver_.Close();
}

bool DeviceLink::SetImageSize(uint32_t n) {
    if (n > kMaxImageSize)
        return false;
    // With n at most 512, narrowing to 16 bits keeps the value unchanged.
    imageSize_ = static_cast<uint16_t>(n);
    return true;
}

void DeviceLink::SetMode(int mode) {
    if (mode == 2) {
        receiverMode_ = true;
        chunkSize_ = kReceiverChunkSize;
    } else {
        receiverMode_ = false;
        chunkSize_ = kWiredChunkSize;
    }
}

uint32_t DeviceLink::TimeoutMs(bool fast) const {
    if (!ReceiverMode())
        return kWiredTimeoutMs;
    return fast ? kReceiverFastTimeoutMs : kReceiverTimeoutMs;
}

std::string DeviceLink::FormatReport(const uint8_t* report) {
    std::string out;
    FormatLine(report, out);
    out += "\n";
    FormatLine(report + 32, out);
    return out;
}

bool DeviceLink::Attach(const std::string& path, bool receiver) {
    std::lock_guard lock(exchangeLock_);
    // The link is marked closed before the open, so a failed open leaves it closed and the close
    // is counted in the generation.
    SetOpen(false);
    HidDevice& device = receiver ? receiver_ : wired_;
    if (!device.Open(path, true, true, true, false))
        return false;
    SetOpen(true);
    SetMode(receiver ? 2 : 1);
    return true;
}

bool DeviceLink::HandOver(const std::string& path, bool receiver) {
    std::lock_guard lock(exchangeLock_);
    HidDevice& device = receiver ? receiver_ : wired_;
    device.Close();
    if (!device.Open(path, true, true, true, false))
        return false;
    SetMode(receiver ? 2 : 1);
    SetOpen(true);
    return true;
}

void DeviceLink::Detach() {
    std::lock_guard lock(exchangeLock_);
    suspended_ = false;
    SetOpen(false);
    wired_.Close();
    receiver_.Close();
}

int32_t DeviceLink::Exchange(const uint8_t* request, size_t requestLength, uint8_t* answer,
                             size_t answerLength, uint32_t* bytesRead) {
    if (bytesRead)
        *bytesRead = 0;
    // The firmware updater owns the device: nothing may reach it, and nothing may be taken for
    // an answer.
    if (suspended_)
        return kLinkSuspended;
    BusyScope busy(busy_);
    if (bytesRead)
        *bytesRead = 0;
    if (!open_ || !request)
        return kLinkNoAnswer;

    uint8_t work[kCommandReportSize] = {};
    // Longer requests are cut at 64 bytes and shorter ones are padded with zeros; byte 3 of this
    // copy is the command byte the answer must echo.
    std::memcpy(work, request, std::min(requestLength, kCommandReportSize));
    TraceReport("命令", work, sizeof work);

    const bool receiver = ReceiverMode();
    HidDevice& device = receiver ? receiver_ : wired_;
    const uint32_t timeout = TimeoutMs(false);
    int32_t result = kLinkNoAnswer;
    for (int attempt = 0;; ++attempt) {
        // The pause comes before every attempt, the retry included.
        platform::SleepMs(kExchangeSleepMs);
        bool written;
        {
            std::lock_guard lock(exchangeLock_);
            device.FlushQueue();
            uint32_t n = 0;
            // The lock is released between the write and the read, so another thread's exchange
            // can come in between; the echo check below rejects an answer that belongs to it.
            written = device.Write(work, sizeof work, &n, timeout);
        }
        if (!written)
            return kLinkWriteFailed;

        std::lock_guard lock(exchangeLock_);
        platform::SleepMs(kExchangeSleepMs);
        // With no answer buffer, got is false: the loop retries once and then returns
        // kLinkNoAnswer.
        const bool got =
            answer && device.Read(answer, static_cast<uint32_t>(answerLength), bytesRead, timeout);
        result = got ? kLinkOk : kLinkNoAnswer;
        // The receiver's no-device marker ends the exchange at once. A missing or mismatched
        // answer repeats the whole write and read once.
        if (!got || !Echoes(answer, answerLength, work[3])) {
            if (receiver && got && IsReceiverNoDevice(answer, answerLength)) {
                result = kLinkReceiverNoDevice;
            } else if (attempt == 0) {
                continue;  // one full retry: write and read again
            } else {
                // The second answer belongs to another request too: nothing matched ours, so the
                // exchange must not report success with a foreign answer.
                result = kLinkNoAnswer;
            }
        }
        // The answer is traced once per exchange, after the final attempt, exactly as read.
        TraceReport("返回", answer, answerLength);
        return result;
    }
}

int32_t DeviceLink::FastExchange(const uint8_t* request, size_t requestLength, uint8_t* answer,
                                 size_t answerLength, uint32_t* bytesRead) {
    if (bytesRead)
        *bytesRead = 0;
    if (suspended_)
        return kLinkSuspended;
    BusyScope busy(busy_);
    if (!open_ || !request)
        return kLinkNoAnswer;

    uint8_t work[kCommandReportSize] = {};
    std::memcpy(work, request, std::min(requestLength, kCommandReportSize));
    const bool receiver = ReceiverMode();
    HidDevice& device = receiver ? receiver_ : wired_;
    const uint32_t timeout = TimeoutMs(true);
    {
        std::lock_guard lock(exchangeLock_);
        uint32_t n = 0;
        if (!device.Write(work, sizeof work, &n, timeout))
            return kLinkWriteFailed;
    }
    // Unlike Exchange, the lock is held across both reads, so no other thread's write can come
    // between them.
    std::lock_guard lock(exchangeLock_);
    for (int attempt = 0;; ++attempt) {
        const bool got =
            answer && device.Read(answer, static_cast<uint32_t>(answerLength), bytesRead, timeout);
        // Checks are made in this order: a matching echo, then the receiver's no-device marker,
        // then at most one more read without writing again.
        if (got && Echoes(answer, answerLength, work[3]))
            return kLinkOk;
        if (receiver && got && IsReceiverNoDevice(answer, answerLength))
            return kLinkReceiverNoDevice;
        if (attempt > 0)
            return kLinkNoAnswer;  // read once more at most, then give up
    }
}

}  // namespace dravik
