// dravik-audio: the audio-capture companion of Dravik's music lighting.
#include <signal.h>

#include <cstdio>
#include <thread>

#include "AudioCompanion.h"
#include "CompanionOptions.h"
#include "platform/BuildInfo.h"
#include "platform/Folders.h"

using namespace dravik;
using namespace dravik::companion;

int main(int argc, char** argv) {
    std::string error;
    const auto options = ParseCompanionOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "dravik-audio: %s\nTry 'dravik-audio --help'.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(CompanionUsage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("dravik-audio %s (%s)\n", platform::kVersion, platform::kBuildDate);
        return 0;
    }
    auto source = MakeSource(*options, error);
    if (!source) {
        std::fprintf(stderr, "dravik-audio: %s\n", error.c_str());
        return 2;
    }

    // SIGINT and SIGTERM end the run through a thread of their own; every other thread (the
    // socket's, the source's) starts after this and inherits the blocked mask.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    const auto runtime = platform::RuntimeFolder();
    AudioCompanion companion(runtime, std::move(source), options->record);
    switch (companion.Start()) {
        case AudioCompanion::StartResult::Started:
            break;
        case AudioCompanion::StartResult::AlreadyRunning:
            std::fprintf(stderr, "dravik-audio: already running (%s is held)\n",
                         (runtime / "DravikAudioRecord.lock").c_str());
            return 1;
        case AudioCompanion::StartResult::NoRuntimeFolder:
            std::fprintf(stderr, "dravik-audio: no runtime folder for its lock and socket (%s)\n",
                         runtime.empty() ? "none can be made" : runtime.c_str());
            return 1;
        case AudioCompanion::StartResult::NoRecordFile:
            std::fprintf(stderr, "dravik-audio: --record %s cannot be written\n",
                         options->record.c_str());
            return 2;
    }
    std::thread signals([&] {
        int sig = 0;
        sigwait(&quitSignals, &sig);
        companion.Quit();
    });
    companion.Run();
    // Run ends only through Quit, which the signal thread posts after its wait.
    signals.join();
    return 0;
}
