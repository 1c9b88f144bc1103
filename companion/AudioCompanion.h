#pragma once
// The companion process: holds the "DravikAudioRecord" lock, listens on the socket of that name,
// applies the program's commands in order on the thread that calls Run, and sends the analysis
// frames to the registered program from the source's thread. Sends never wait: a frame the
// program does not take is dropped, and a program whose socket is gone is forgotten (the capture
// stops and closes) until the next command 0. While a program is registered its socket is also
// checked every two seconds, so that one that crashed is noticed when no frames flow.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "CompanionState.h"
#include "FrameSource.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceMessenger.h"

namespace dravik::companion {

class AudioCompanion {
  public:
    // record: where every frame sent is also written (empty: nowhere).
    AudioCompanion(std::filesystem::path runtimeFolder, std::unique_ptr<FrameSource> source,
                   std::filesystem::path record = {});
    ~AudioCompanion();
    AudioCompanion(const AudioCompanion&) = delete;
    AudioCompanion& operator=(const AudioCompanion&) = delete;

    enum class StartResult { Started, AlreadyRunning, NoRuntimeFolder, NoRecordFile };
    StartResult Start();
    // Applies what arrives until Quit; then stops and closes the source.
    void Run();
    // From any thread (a signal's thread).
    void Quit();

    // Frames the program did not take (its queue was full).
    size_t DroppedFrames() const;

  private:
    struct Item {
        enum class Kind { Input, PeerGone, Quit } kind = Kind::Quit;
        audio::CompanionInput input;
        std::string peer;  // PeerGone: the peer that was found gone
    };
    void Post(Item item);
    void Apply(const std::vector<CompanionState::Effect>& effects);
    void SendColours();
    void OnFrame(const audio::Spectrum& frame);

    std::filesystem::path folder_;
    std::unique_ptr<FrameSource> source_;
    std::filesystem::path recordPath_;
    std::FILE* record_ = nullptr;
    platform::InstanceLock lock_;
    platform::InstanceMessenger messenger_;
    CompanionState state_;  // touched by Run's thread only

    std::mutex queueLock_;
    std::condition_variable queued_;
    std::deque<Item> queue_;

    // The peer the frames go to, shared with the source's thread.
    mutable std::mutex peerLock_;
    std::string peer_;
    bool peerGoneReported_ = false;
    size_t dropped_ = 0;
};

}  // namespace dravik::companion
