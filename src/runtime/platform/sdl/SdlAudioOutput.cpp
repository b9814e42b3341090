#include "runtime/platform/sdl/SdlAudioOutput.h"

#include <dlfcn.h>

#include <vector>

#include <SDL.h>

namespace ls {

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints every step of a failed device search to stderr before SDL can say the one thing
// that matters (no device). SDL loads ALSA itself; when it is there, its messages are silenced
// here, and the game's own warning remains. Nothing is linked against ALSA for this.
void SilenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) alsa = ::dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaMessage);
    // Kept loaded: the handler must stay for as long as SDL may call into ALSA.
}

}  // namespace

SdlAudioOutput::~SdlAudioOutput() { Close(); }

bool SdlAudioOutput::Open(std::string& why) {
    SilenceAlsa();
    // The sound servers (PipeWire, PulseAudio) listen in XDG_RUNTIME_DIR; without it none can
    // answer, and asking them only prints a line of noise, so the card is asked directly.
    if (!SDL_getenv("XDG_RUNTIME_DIR") && !SDL_getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the card wants another format, and the mixer's
    // output stays as it is.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        why = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // About 60 ms ahead of the card: enough for a late frame, little enough to feel instant.
    cushionFrames_ = kRate * 6 / 100;
    limitFrames_ = kRate * 15 / 100;
    std::vector<float> silence(static_cast<size_t>(cushionFrames_) * 2, 0.0f);
    SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Queue(const float* samples, int frames) {
    if (device_ == 0 || frames <= 0) return;
    const auto frameBytes = static_cast<Uint32>(2 * sizeof(float));
    const Uint32 queued = SDL_GetQueuedAudioSize(device_) / frameBytes;
    if (static_cast<int>(queued) > limitFrames_) return;  // behind after a stall: skip this slice
    if (queued == 0) {
        // The card ran dry (a long frame): put the cushion back first, so the next slice does
        // not play the moment it arrives and run dry again.
        std::vector<float> silence(static_cast<size_t>(cushionFrames_) * 2, 0.0f);
        SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
    }
    SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames) * frameBytes);
}

}  // namespace ls
