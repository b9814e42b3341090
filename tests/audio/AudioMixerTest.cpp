/*
 * Plays clips through an AudioMixer and compares the mixed samples with values worked out by hand.
 * Small builders make clips whose output is easy to predict, and MixLeft pulls stereo blocks from
 * the mixer and hands back one channel. Time passes for a mixer only as frames are mixed, so a
 * test starts or changes voices first and then mixes far enough for fades and ramps to finish. The
 * remaining checks cover voice ids and slots, the limiter, heap use and the conversion of seconds
 * to frames.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioMixer.h"
#include "runtime/audio/ClipLibrary.h"
#include "common/CountingNew.h"

namespace ls {
namespace {

// Samples before this index are still scaled by the fade-in, so exact comparisons with a clip
// start here.
constexpr int kFadeIn = AudioMixer::kFadeInFrames;

// Built on first use and kept until the process ends, so clip pointers from Find stay good for
// every mixer in these tests.
const ClipLibrary& Library() {
    static const ClipLibrary library;
    return library;
}

// With a flat clip the output is the gain times `value`, so fades and ramps can be read straight
// off the samples.
AudioClip Constant(float value, int frames) {
    return AudioClip("constant", std::vector<float>(frames, value), true);
}

AudioClip Sine(float amplitude, float hz, int frames) {
    std::vector<float> s(frames);
    for (int i = 0; i < frames; ++i) s[i] = amplitude * std::sin(6.2831853f * hz * i / 44100.0f);
    return AudioClip("sine", std::move(s), false);
}

// Neighbouring samples differ and none is zero, so a loop that skips, repeats or pads a frame
// shows up. Sample 0 is 0.001 and sample 99 is 0.1.
AudioClip Numbered(int frames) {
    std::vector<float> s(frames);
    for (int i = 0; i < frames; ++i) s[i] = 0.001f * static_cast<float>(i + 1);
    return AudioClip("numbered", std::move(s), true);
}

// Mixes `frames` frames in one call and returns the left channel, after checking that the
// right one is the same.
std::vector<float> MixLeft(AudioMixer& mixer, int frames) {
    std::vector<float> stereo(2 * static_cast<size_t>(frames), 123.0f);  // overwritten, not added to
    mixer.Mix(stereo.data(), frames);
    std::vector<float> left(frames);
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
        left[i] = stereo[2 * i];
    }
    return left;
}

// Measures clicks: the biggest jump between neighbouring samples. Fewer than two samples give 0.
float LargestStep(const std::vector<float>& s) {
    float m = 0.0f;
    for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
    return m;
}

TEST(AudioMixerTest, OneClipAtFullVolumeComesOutAsItIsAfterTheFadeIn) {
    const AudioClip& shot = *Library().Find("gunshot");
    AudioMixer mixer;
    const int id = mixer.Play(&shot, 1.0f, false);
    ASSERT_NE(id, AudioMixer::kNoVoice);
    EXPECT_TRUE(mixer.IsPlaying(id));

    // Odd block sizes, so the voice crosses the mixer's chunk edges mid-ramp and mid-clip.
    std::vector<float> out;
    // The blocks add up to 106285 frames, about 2.4 s, which must outlast the shot so that the
    // silence after it is checked too.
    for (int block : {50, 735, 1500, 4000, 100000}) {
        const std::vector<float> part = MixLeft(mixer, block);
        out.insert(out.end(), part.begin(), part.end());
    }
    const std::vector<float>& s = shot.samples();
    ASSERT_GT(out.size(), s.size());
    EXPECT_EQ(out[0], 0.0f);
    for (int i = 0; i < kFadeIn; ++i) EXPECT_LE(std::fabs(out[i]), std::fabs(s[i]) + 1e-7f);
    for (size_t i = kFadeIn; i < s.size(); ++i) ASSERT_FLOAT_EQ(out[i], s[i]) << "frame " << i;
    for (size_t i = s.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);

    // The finished one-shot has been retired.
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST(AudioMixerTest, LoopsWrapAroundWithoutAGap) {
    const AudioClip clip = Numbered(100);
    AudioMixer mixer;
    mixer.Play(&clip, 1.0f, true);
    const std::vector<float> out = MixLeft(mixer, 1000);
    // The clip is 100 frames long, so frame 250 must be sample 50, which is 0.051.
    for (int i = kFadeIn; i < 1000; ++i) ASSERT_FLOAT_EQ(out[i], clip.samples()[i % 100]) << i;
    EXPECT_EQ(mixer.activeVoices(), 1);
}

TEST(AudioMixerTest, StopFadesOutWithoutAJumpAndFreesTheVoice) {
    const AudioClip clip = Constant(0.8f, 4410);
    AudioMixer mixer;
    const int id = mixer.Play(&clip, 1.0f, true);
    std::vector<float> out = MixLeft(mixer, 1000);
    // The id counts as stopped at once, although the voice goes on sounding through its fade-out
    // in the next mix.
    mixer.Stop(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    const std::vector<float> after = MixLeft(mixer, 1000);
    out.insert(out.end(), after.begin(), after.end());

    // A 0.8 step cut to zero would be a loud click; the fade spreads it over about 5 ms.
    EXPECT_FLOAT_EQ(out[999], 0.8f);
    // Starts ten frames before the stop, so the step from frame 999 to frame 1000, across the two
    // mixes, is measured as well.
    const std::vector<float> aroundStop(out.begin() + 990, out.end());
    EXPECT_LE(LargestStep(aroundStop), 0.8f / AudioMixer::kFadeOutFrames + 1e-4f);
    // The start is faded in the same way, over about 2 ms.
    EXPECT_LE(LargestStep(std::vector<float>(out.begin(), out.begin() + 990)), 0.8f / kFadeIn + 1e-4f);
    for (int i = 1000 + AudioMixer::kFadeOutFrames; i < 2000; ++i) ASSERT_EQ(out[i], 0.0f);
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST(AudioMixerTest, VolumeChangesRampOverAFrame) {
    const AudioClip clip = Constant(0.8f, 4410);
    AudioMixer mixer;
    const int id = mixer.Play(&clip, 1.0f, true);
    MixLeft(mixer, 500);
    mixer.SetVolume(id, 0.25f);
    const std::vector<float> out = MixLeft(mixer, 2000);
    // The level falls from 0.8 to 0.2. That drop of 0.6, spread evenly over the ramp, gives the
    // largest step allowed.
    EXPECT_LE(LargestStep(out), 0.8f * 0.75f / AudioMixer::kVolumeRampFrames + 1e-4f);
    EXPECT_GT(out[AudioMixer::kVolumeRampFrames / 2], 0.2f + 1e-3f);  // still on its way
    EXPECT_FLOAT_EQ(out[AudioMixer::kVolumeRampFrames], 0.2f);
    EXPECT_FLOAT_EQ(out[1999], 0.2f);

    // The master volume scales everything, ramped the same way.
    mixer.SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(mixer.masterVolume(), 0.5f);
    const std::vector<float> quieter = MixLeft(mixer, 1000);
    // Halving the master takes the level from 0.2 to 0.1, so here a drop of 0.1 is spread over the
    // ramp.
    EXPECT_LE(LargestStep(quieter), 0.2f * 0.5f / AudioMixer::kVolumeRampFrames + 1e-4f);
    EXPECT_FLOAT_EQ(quieter[999], 0.1f);
}

TEST(AudioMixerTest, TwoVoicesAdd) {
    const AudioClip a = Constant(0.3f, 4410);
    const AudioClip b = Sine(0.2f, 440.0f, 4410);
    AudioMixer mixer;
    mixer.Play(&a, 1.0f, false);
    mixer.Play(&b, 0.5f, false);
    const std::vector<float> out = MixLeft(mixer, 4410);
    for (int i = kFadeIn; i < 4410; ++i) {
        // The sine is scaled by its own volume before the sum, so the mix peaks near 0.3 + 0.5 *
        // 0.2 = 0.4.
        ASSERT_NEAR(out[i], 0.3f + 0.5f * b.samples()[i], 1e-6f) << i;
    }
}

TEST(AudioMixerTest, LimiterKeepsTwoHundredShotsInRangeAndRecoversAfterwards) {
    const AudioClip& shot = *Library().Find("gunshot");
    AudioMixer mixer;
    std::vector<float> out;
    // Two hundred shots, most of them on top of each other: a big fire fight.
    for (int k = 0; k < 200; ++k) {
        ASSERT_NE(mixer.Play(&shot, 1.0f, false), AudioMixer::kNoVoice);
        // Mixes 300 frames after every twentieth shot, 3000 frames in total or about 68 ms. That
        // is shorter than one gunshot, so the default mixer has to hold all 200 voices at once.
        if (k % 20 == 19) {
            const std::vector<float> part = MixLeft(mixer, 300);
            out.insert(out.end(), part.begin(), part.end());
        }
    }
    // Three more seconds let the last shots run out and give the limiter time to return to unity
    // gain, which the single shot below relies on.
    const std::vector<float> rest = MixLeft(mixer, 3 * 44100);
    out.insert(out.end(), rest.begin(), rest.end());
    float peak = 0.0f;
    for (float x : out) {
        ASSERT_TRUE(std::isfinite(x));
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.9f);  // squashed, not silenced
    EXPECT_EQ(mixer.activeVoices(), 0);

    // Once the fight is over a single shot plays untouched again.
    mixer.Play(&shot, 1.0f, false);
    const std::vector<float> single = MixLeft(mixer, shot.frameCount());
    for (int i = kFadeIn; i < shot.frameCount(); ++i) ASSERT_FLOAT_EQ(single[i], shot.samples()[i]);
}

TEST(AudioMixerTest, StaleIdsAndBadArgumentsAreHarmless) {
    const AudioClip clip = Constant(0.5f, 1000);
    const AudioClip empty("empty", {}, false);
    // With a single slot the second sound has to reuse the first one's, which is what puts the
    // stale id to the test.
    AudioMixer mixer(1);
    EXPECT_EQ(mixer.Play(nullptr, 1.0f, false), AudioMixer::kNoVoice);
    EXPECT_EQ(mixer.Play(&empty, 1.0f, false), AudioMixer::kNoVoice);
    for (int bad : {AudioMixer::kNoVoice, -5, 12345, 0x7FFFFFFF}) {
        mixer.Stop(bad);
        mixer.SetVolume(bad, 1.0f);
        EXPECT_FALSE(mixer.IsPlaying(bad));
    }

    const int first = mixer.Play(&clip, 1.0f, false);
    MixLeft(mixer, 1000);  // plays out and frees the only slot
    const int second = mixer.Play(&clip, 1.0f, true);
    ASSERT_NE(second, AudioMixer::kNoVoice);
    EXPECT_NE(second, first);
    mixer.Stop(first);           // the old id must not reach the new voice in the same slot
    mixer.SetVolume(first, 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(second));
    // Still 0.5: neither the stop nor the zero volume sent to the old id reached this voice.
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1000)[999], 0.5f);

    // Out-of-range volumes are clamped.
    mixer.SetVolume(second, 7.0f);
    EXPECT_FLOAT_EQ(MixLeft(mixer, 1000)[999], 0.5f);
    // A NaN volume counts as zero, so the voice goes silent and no NaN gets into the output.
    mixer.SetVolume(second, std::nanf(""));
    EXPECT_EQ(MixLeft(mixer, 1000)[999], 0.0f);
    mixer.Mix(nullptr, 100);
    mixer.Mix(nullptr, -1);
}

TEST(AudioMixerTest, AFullMixerDropsNewSoundsUntilAVoiceFrees) {
    const AudioClip clip = Constant(0.1f, 1000);
    AudioMixer mixer(4);
    int ids[4];
    // Looped voices never finish by themselves, so the four slots stay taken until something is
    // stopped.
    for (int& id : ids) id = mixer.Play(&clip, 1.0f, true);
    EXPECT_EQ(mixer.Play(&clip, 1.0f, true), AudioMixer::kNoVoice);
    mixer.Stop(ids[2]);
    EXPECT_EQ(mixer.Play(&clip, 1.0f, true), AudioMixer::kNoVoice);  // still fading out
    // A stopped voice keeps its slot until its fade has been mixed; one frame beyond the fade is
    // enough to free it.
    MixLeft(mixer, AudioMixer::kFadeOutFrames + 1);
    EXPECT_NE(mixer.Play(&clip, 1.0f, true), AudioMixer::kNoVoice);
    mixer.StopAll();
    MixLeft(mixer, AudioMixer::kFadeOutFrames + 1);
    EXPECT_EQ(mixer.activeVoices(), 0);
}

// Cutting the same stretch of time into different blocks gives the same samples, so what the
// headless run writes does not depend on the frame rate.
TEST(AudioMixerTest, OutputDoesNotDependOnBlockSizes) {
    const ClipLibrary& library = Library();
    auto run = [&](const std::vector<int>& blocks) {
        AudioMixer mixer;
        mixer.Play(library.Find("gunshot"), 0.7f, false);
        mixer.Play(library.Find("rotor_loop"), 0.4f, true);
        const int music = mixer.Play(library.Find("music_final"), 1.0f, true);
        mixer.SetVolume(music, 0.3f);
        std::vector<float> out;
        for (int b : blocks) {
            const std::vector<float> part = MixLeft(mixer, b);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    // Both lists add up to 29400 frames: 40 * 735, and the nine uneven blocks.
    const std::vector<float> even = run(std::vector<int>(40, 735));
    const std::vector<float> odd = run({1, 7, 1024, 3000, 88, 220, 734, 736, 23590});
    ASSERT_EQ(even.size(), odd.size());
    // Compared bit for bit, so fades, volume ramps and the limiter must advance by frame and not
    // by block.
    EXPECT_TRUE(even == odd);
}

TEST(AudioMixerTest, MixingInSteadyStateDoesNotAllocate) {
    const ClipLibrary& library = Library();
    // The loop starts 256 sounds and 37 clicks, 293 in all, so 300 slots are enough even if no
    // voice ends.
    AudioMixer mixer(300);
    std::vector<float> buffer(2 * 4096);
    // Read after the library, mixer and buffer exist, so only Find, Play, Mix and Stop are
    // measured.
    const uint64_t before = ls::test::HeapAllocations();
    for (int k = 0; k < 256; ++k) {
        mixer.Play(library.Find(k % 2 ? "gunshot" : "zombie_bite"), 0.5f, k % 3 == 0);
        mixer.Mix(buffer.data(), k % 5 == 0 ? 4096 : 735);
        if (k % 7 == 0) mixer.Stop(mixer.Play(library.Find("click"), 1.0f, false));
    }
    EXPECT_EQ(ls::test::HeapAllocations(), before);
}

TEST(AudioMixerTest, FrameTimeTurnsIntoWholeFramesWithoutDrift) {
    AudioMixer mixer;
    // A sixtieth of a second is exactly 735 frames at 44.1 kHz, and rounding must not turn any of
    // the 600 calls into 734 or 736.
    for (int k = 0; k < 600; ++k) ASSERT_EQ(mixer.FramesFor(1.0 / 60.0), 735);
    EXPECT_EQ(mixer.FramesFor(1.0 / 30.0), 1470);

    long total = 0;
    // Each step is 542.43 frames, so the fraction has to carry over between calls. Dropping it
    // would give 542000, 430 frames short.
    for (int k = 0; k < 1000; ++k) total += mixer.FramesFor(0.0123);
    EXPECT_EQ(total, 542430);  // 12.3 s

    for (double bad : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)}) EXPECT_EQ(mixer.FramesFor(bad), 0);
}

}  // namespace
}  // namespace ls
