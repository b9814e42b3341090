#pragma once
#include <cstdint>
#include <string>

namespace ls {

// The sound card: an SDL audio device fed with what the game's mixer made this frame
// (interleaved stereo float at 44.1 kHz). The mixer makes exactly as much sound as real time
// passed, so the device's queue holds a steady cushion; when a stall left too much queued the
// surplus is dropped so sound never lags behind the picture. No device: everything is silent
// and the game goes on.
class SdlAudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // False with the reason when there is no usable device (the game stays silent).
    bool Open(std::string& why);
    void Close();
    bool isOpen() const { return device_ != 0; }
    void Queue(const float* samples, int frames);

    static constexpr int kRate = 44100;

private:
    uint32_t device_ = 0;
    int cushionFrames_ = 0;
    int limitFrames_ = 0;
};

}  // namespace ls
