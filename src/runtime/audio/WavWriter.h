#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace ls {

// Writes what the mixer produced to a 16-bit PCM stereo 44.1 kHz WAV file, a frame's worth at
// a time. The sizes in the header are only known at the end, so Close goes back and fills them
// in; until then the file says it holds no samples. Closing also happens on destruction, but
// only an explicit Close can report that the last write or the header fix-up failed.
class WavWriter {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBitsPerSample = 16;
    static constexpr int kHeaderBytes = 44;

    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or replaces) the file and writes a provisional header. False, with the reason
    // naming the file in lastError(), when it cannot be created.
    bool Open(const std::string& path);
    // Appends frames of interleaved stereo floats; samples are clamped to [-1, 1]. False once
    // anything has failed (nothing is written after a failure) or when no file is open.
    bool Write(const float* interleavedStereo, int frames);
    // Fixes up the header and closes the file. False, with the reason in lastError(), if any
    // write, the fix-up or the close failed, so a truncated file is never taken for a good one.
    bool Close();

    bool isOpen() const { return file_ != nullptr; }
    int64_t framesWritten() const { return frames_; }
    const std::string& path() const { return path_; }
    const std::string& lastError() const { return lastError_; }

private:
    bool Fail(const std::string& what);
    bool WriteHeader(uint32_t dataBytes);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string lastError_;
    int64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace ls
