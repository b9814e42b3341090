#pragma once
#include <string>
#include <vector>

namespace ls {

// One synthesized sound: mono float samples at the mixer's rate. Clips are made once at start-up
// and never change, so voices can read them without copying or locking; the mixer keeps raw
// pointers to them, so a clip must outlive every voice that plays it.
class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    AudioClip() = default;
    // Samples outside [-1, 1] (infinities too) are clamped and NaNs become silence, so that
    // nothing a recipe gets wrong can reach the output as a wrapped or NaN sample.
    AudioClip(std::string name, std::vector<float> samples, bool loopable);

    const std::string& name() const { return name_; }
    int sampleRate() const { return kSampleRate; }
    const std::vector<float>& samples() const { return samples_; }
    int frameCount() const { return static_cast<int>(samples_.size()); }
    double lengthSeconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }
    // Made to repeat without a seam: its end flows into its start.
    bool loopable() const { return loopable_; }
    bool empty() const { return samples_.empty(); }

private:
    std::string name_;
    std::vector<float> samples_;
    bool loopable_ = false;
};

}  // namespace ls
