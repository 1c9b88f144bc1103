/*
 * Runs the audio companion: it holds the single-instance lock, takes command packets over the
 * instance messenger and turns them, through CompanionState, into open, start, stop and close
 * calls on a FrameSource and colour packets to the registered program. Packets, Quit and peer-gone
 * reports are all queued and handled by the one thread in Run, so state_ is touched only there.
 * Captured frames arrive on the source's callback thread, which reads a copy of the peer name kept
 * under peerLock_ and sends each spectrum frame itself. Start must succeed before Run, and Quit
 * ends Run.
 */
#include "AudioCompanion.h"

#include <chrono>

#include "FrameRecording.h"
#include "platform/Trace.h"

namespace dravik::companion {

using platform::InstanceMessenger;
using platform::Trace;
using Effect = CompanionState::Effect;

namespace {
// The longest Run waits while a program is registered, so a crashed one is noticed within about
// this time.
constexpr auto kPeerCheck = std::chrono::seconds(2);
}

AudioCompanion::AudioCompanion(std::filesystem::path runtimeFolder,
                               std::unique_ptr<FrameSource> source, std::filesystem::path record)
    : folder_(std::move(runtimeFolder)),
      source_(std::move(source)),
      recordPath_(std::move(record)),
      messenger_(folder_) {}

AudioCompanion::~AudioCompanion() {
    // Listening stops first, so no packet can queue work while the capture is being stopped and
    // closed.
    messenger_.StopListening();
    source_->Stop();
    source_->Close();
    if (record_)
        std::fclose(record_);
}

AudioCompanion::StartResult AudioCompanion::Start() {
    // The lock is taken before the record file or the socket, so a second companion for the same
    // folder returns without touching either.
    switch (lock_.Acquire(folder_, audio::kCompanionName)) {
        case platform::InstanceLock::Result::AlreadyRunning:
            return StartResult::AlreadyRunning;
        case platform::InstanceLock::Result::Unavailable:
            return StartResult::NoRuntimeFolder;
        case platform::InstanceLock::Result::Acquired:
            break;
    }
    // An empty path means no recording; with glibc the "e" flag opens the file close-on-exec.
    if (!recordPath_.empty() && !(record_ = std::fopen(recordPath_.c_str(), "we")))
        return StartResult::NoRecordFile;
    const bool listening =
        messenger_.Listen(audio::kCompanionName, [this](const platform::InstancePacket& packet) {
            // This callback runs on the messenger's thread, so it only queues the input and leaves
            // state_ to Run.
            if (auto input = audio::ParseCompanionInput(packet))
                Post({Item::Kind::Input, *input, {}});
            else
                Trace("audio companion: packet ignored (not a command or style colour)");
        });
    if (!listening)
        return StartResult::NoRuntimeFolder;
    Trace("audio companion: listening; source: %s", source_->Describe().c_str());
    return StartResult::Started;
}

void AudioCompanion::Post(Item item) {
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.push_back(std::move(item));
    }
    queued_.notify_one();
}

void AudioCompanion::Quit() {
    Post({Item::Kind::Quit, {}, {}});
}

void AudioCompanion::Run() {
    while (true) {
        std::optional<Item> item;
        {
            std::unique_lock<std::mutex> lock(queueLock_);
            const auto ready = [this] { return !queue_.empty(); };
            // While a program is registered its socket is checked now and then, so that one that
            // crashed is noticed also when no frames go to it (no sound server, capture stopped).
            if (state_.Peer().empty())
                queued_.wait(lock, ready);
            else
                queued_.wait_for(lock, kPeerCheck, ready);
            if (!queue_.empty()) {
                item = std::move(queue_.front());
                queue_.pop_front();
            }
        }
        // No item means the wait ran out with a program registered, so its socket is probed
        // instead.
        if (!item) {
            if (!messenger_.PeerListening(state_.Peer()))
                Apply(state_.PeerGone());
        } else if (item->kind == Item::Kind::Quit) {
            break;
        } else if (item->kind == Item::Kind::PeerGone) {
            // A later command 0 may already have named another program.
            if (item->peer == state_.Peer())
                Apply(state_.PeerGone());
        } else {
            Apply(state_.Apply(item->input));
        }
        // OnFrame reads the peer from this copy, not from state_; a new peer clears the flag so
        // its own loss can be reported once.
        std::lock_guard<std::mutex> lock(peerLock_);
        if (peer_ != state_.Peer()) {
            peer_ = state_.Peer();
            peerGoneReported_ = false;
        }
    }
    // Ending: the capture stops and closes as on command 4 (the program is not gone).
    audio::CompanionInput close;
    close.command = audio::AudioCommand::Close;
    Apply(state_.Apply(close));
    source_->Stop();
    source_->Close();
}

void AudioCompanion::Apply(const std::vector<Effect>& effects) {
    for (Effect e : effects) {
        switch (e) {
            case Effect::OpenCapture:
                source_->Open();
                break;
            case Effect::StartCapture:
                source_->Start([this](const audio::Spectrum& frame) { OnFrame(frame); });
                break;
            case Effect::StopCapture:
                source_->Stop();
                break;
            case Effect::CloseCapture:
                source_->Close();
                break;
            case Effect::SendColours:
                SendColours();
                break;
        }
    }
}

void AudioCompanion::SendColours() {
    if (state_.Peer().empty())
        return;
    const auto result =
        messenger_.TrySendToPeer(state_.Peer(), audio::MakeColourPacket(state_.Colours()));
    // Gone is applied at once, since this runs on the Run thread; Busy only drops these colours.
    if (result == InstanceMessenger::SendResult::Gone)
        Apply(state_.PeerGone());
    else if (result == InstanceMessenger::SendResult::Busy)
        Trace("audio companion: colours dropped (%s does not take them)", state_.Peer().c_str());
}

void AudioCompanion::OnFrame(const audio::Spectrum& frame) {
    std::string peer;
    {
        std::lock_guard<std::mutex> lock(peerLock_);
        // Once a loss is reported, frames are not sent until Run has taken a new peer.
        if (peer_.empty() || peerGoneReported_)
            return;
        peer = peer_;
    }
    if (record_) {
        const std::string line = FormatFrame(frame);
        std::fwrite(line.data(), 1, line.size(), record_);
        std::fflush(record_);
    }
    // The send is made without peerLock_, so a slow socket does not hold up Run's update of peer_.
    const auto result = messenger_.TrySendToPeer(peer, audio::MakeSpectrumPacket(frame));
    if (result == InstanceMessenger::SendResult::Delivered)
        return;
    std::lock_guard<std::mutex> lock(peerLock_);
    if (result == InstanceMessenger::SendResult::Busy) {
        // Traced at the first drop and then every 100th, not at the hop rate.
        if (dropped_++ % 100 == 0)
            Trace("audio companion: frame dropped (%s does not take them; %zu so far)",
                  peer.c_str(), dropped_);
    } else if (!peerGoneReported_ && peer == peer_) {
        peerGoneReported_ = true;
        // The loss is handed to Run through the queue, because state_ must not be changed on this
        // thread.
        Post({Item::Kind::PeerGone, {}, peer});
    }
}

size_t AudioCompanion::DroppedFrames() const {
    std::lock_guard<std::mutex> lock(peerLock_);
    return dropped_;
}

}  // namespace dravik::companion
