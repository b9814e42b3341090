#include "runtime/audio/WavWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace ls {
namespace {

constexpr int kBytesPerFrame = WavWriter::kChannels * WavWriter::kBitsPerSample / 8;
// The RIFF sizes are 32-bit: stop before the data chunk would overflow them (about 6.7 hours).
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - WavWriter::kHeaderBytes;

void Put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

void Put32(unsigned char* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

int16_t ToPcm(float s) {
    if (!(s > -1.0f)) return s < 0.0f ? -32767 : 0;  // -1 and below; NaN as silence
    if (s >= 1.0f) return 32767;
    return static_cast<int16_t>(std::lround(s * 32767.0f));
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Fail(const std::string& what) {
    const int err = errno;
    if (failed_) return false;  // the first failure is the one worth reporting
    failed_ = true;
    lastError_ = "WAV file " + path_ + ": " + what;
    if (err != 0) lastError_ += std::string(": ") + std::strerror(err);
    return false;
}

bool WavWriter::Open(const std::string& path) {
    Close();
    path_ = path;
    lastError_.clear();
    frames_ = 0;
    failed_ = false;
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return Fail("cannot create it");
    if (!WriteHeader(0)) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

bool WavWriter::WriteHeader(uint32_t dataBytes) {
    unsigned char h[kHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36u + dataBytes);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    Put32(h + 16, 16);  // size of the PCM format chunk
    Put16(h + 20, 1);   // PCM
    Put16(h + 22, kChannels);
    Put32(h + 24, kSampleRate);
    Put32(h + 28, kSampleRate * kBytesPerFrame);
    Put16(h + 32, kBytesPerFrame);
    Put16(h + 34, kBitsPerSample);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
    errno = 0;
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h ||
        std::fseek(file_, 0, SEEK_END) != 0) {
        return Fail("cannot write the header");
    }
    return true;
}

bool WavWriter::Write(const float* interleavedStereo, int frames) {
    if (file_ == nullptr) {
        if (lastError_.empty()) lastError_ = "WAV writer: no file is open";
        return false;
    }
    if (failed_) return false;
    if (frames <= 0) return true;
    if (interleavedStereo == nullptr) {
        errno = 0;
        return Fail("no samples given");
    }
    if ((frames_ + frames) * kBytesPerFrame > kMaxDataBytes) {
        errno = 0;
        return Fail("longer than a WAV file can hold");
    }
    // Converted through a small buffer, little-endian whatever the machine is.
    constexpr int kBlockFrames = 1024;
    unsigned char block[kBlockFrames * kBytesPerFrame];
    for (int done = 0; done < frames;) {
        const int n = frames - done < kBlockFrames ? frames - done : kBlockFrames;
        const float* src = interleavedStereo + 2 * static_cast<std::ptrdiff_t>(done);
        for (int i = 0; i < 2 * n; ++i) {
            Put16(block + 2 * i, static_cast<uint16_t>(ToPcm(src[i])));
        }
        const size_t bytes = static_cast<size_t>(n) * kBytesPerFrame;
        errno = 0;
        if (std::fwrite(block, 1, bytes, file_) != bytes) return Fail("cannot write samples");
        frames_ += n;
        done += n;
    }
    return true;
}

bool WavWriter::Close() {
    if (file_ == nullptr) return !failed_;
    // Even after a failed write the header is made to describe the samples that did get out,
    // so what there is stays playable; the failure is still reported.
    WriteHeader(static_cast<uint32_t>(frames_ * kBytesPerFrame));
    errno = 0;
    if (std::fflush(file_) != 0) Fail("cannot finish writing");
    errno = 0;
    if (std::fclose(file_) != 0) Fail("cannot close it");
    file_ = nullptr;
    return !failed_;
}

}  // namespace ls
