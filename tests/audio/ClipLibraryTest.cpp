#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioMixer.h"
#include "runtime/audio/ClipLibrary.h"
#include "runtime/audio/ClipSynth.h"
#include "runtime/audio/SvFilter.h"

namespace ls {
namespace {

// Synthesis takes a while in a debug build; every test shares one library.
const ClipLibrary& Library() {
    static const ClipLibrary library;
    return library;
}

double Rms(const std::vector<float>& s, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// Fraction of the clip's energy below `hz`.
double EnergyBelow(const std::vector<float>& s, float hz) {
    SvFilter lp(hz, 0.707f);
    double low = 0.0, all = 0.0;
    for (float x : s) {
        const float y = lp.Low(x);
        low += static_cast<double>(y) * y;
        all += static_cast<double>(x) * x;
    }
    return low / all;
}

struct Expected {
    const char* name;
    bool loopable;
    double minSeconds, maxSeconds;
};

const Expected kExpected[] = {
    {"gunshot", false, 0.3, 1.2},
    {"soldier_shot", false, 0.3, 1.2},
    {"vehicle_run_over", false, 0.2, 1.0},
    {"vehicle_get_in", false, 0.2, 1.0},
    {"vehicle_get_out", false, 0.2, 1.0},
    {"sniper_shot", false, 0.8, 3.0},  // longer tail than the rifle
    {"hazard_shot", false, 0.3, 1.0},  // a double tap
    {"explosion", false, 1.5, 5.0},
    {"mine_blast", false, 1.0, 3.0},
    {"mine_shell_whistle", false, 0.8, 1.5},  // ends as the shell lands, a second after it starts
    {"zombie_bite", false, 0.2, 1.5},
    {"zombie_bite_2", false, 0.2, 1.5},
    {"zombie_groan", false, 1.0, 4.0},
    {"rotor_loop", true, 0.5, 5.0},
    {"engine_loop", true, 0.5, 5.0},
    {"start_signal", false, 0.4, 2.5},
    {"click", false, 0.01, 0.2},
    {"warning", false, 0.8, 3.0},
    {"evac_begin", false, 0.1, 1.0},
    {"evac_end", false, 0.1, 1.0},
    {"heli_inbound", false, 0.8, 2.0},
    {"heli_board", false, 0.2, 0.6},
    {"heli_alarm", false, 0.3, 1.0},
    {"ambient_city_day", true, 8.0, 12.0},
    {"ambient_city_night", true, 8.0, 12.0},
    {"ambient_nature_day", true, 8.0, 12.0},
    {"ambient_nature_night", true, 8.0, 12.0},
    {"music_match", true, 16.0, 24.0},
    {"music_final", true, 8.0, 30.0},
};

TEST(ClipLibraryTest, MakesEveryNamedClipAsAPlayableSound) {
    EXPECT_EQ(Library().clips().size(), std::size(kExpected));
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.name);
        const AudioClip* clip = Library().Find(e.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), e.name);
        EXPECT_EQ(clip->sampleRate(), 44100);
        EXPECT_EQ(clip->loopable(), e.loopable);
        EXPECT_GE(clip->lengthSeconds(), e.minSeconds);
        EXPECT_LE(clip->lengthSeconds(), e.maxSeconds);

        const std::vector<float>& s = clip->samples();
        float peak = 0.0f;
        for (float x : s) {
            ASSERT_TRUE(std::isfinite(x));
            peak = std::max(peak, std::fabs(x));
        }
        // Loud enough to hear, and quiet enough that one voice at full volume never touches the
        // limiter (so the mixer plays it back untouched).
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, AudioMixer::kLimiterCeiling);
        EXPECT_GT(Rms(s, 0, s.size()), 0.02);

        if (!e.loopable) {
            // One-shots start and end on silence, so they never click in or out.
            EXPECT_LT(std::fabs(s.front()), 0.01f);
            EXPECT_LT(std::fabs(s.back()), 0.01f);
        }
    }
}

// The step from the last sample to the first is no bigger than the clip's own steps, and the
// ends are not faded down (a loop that dips to silence at its seam pulses audibly).
TEST(ClipLibraryTest, LoopsRunSeamlesslyFromTheirEndIntoTheirStart) {
    for (const Expected& e : kExpected) {
        if (!e.loopable) continue;
        SCOPED_TRACE(e.name);
        const std::vector<float>& s = Library().Find(e.name)->samples();
        double stepSquares = 0.0;
        for (size_t i = 1; i < s.size(); ++i) {
            const double d = s[i] - s[i - 1];
            stepSquares += d * d;
        }
        const double rmsStep = std::sqrt(stepSquares / static_cast<double>(s.size() - 1));
        EXPECT_LE(std::fabs(s.front() - s.back()), 4.0 * rmsStep + 1e-4);

        const size_t window = 44100 / 5;
        const double whole = Rms(s, 0, s.size());
        EXPECT_GT(Rms(s, 0, window), 0.25 * whole);
        EXPECT_GT(Rms(s, s.size() - window, window), 0.25 * whole);
    }
}

// Coarse checks that a clip has the character its name promises: the booms are bass-heavy,
// the signals, chirps and clicks are not.
TEST(ClipLibraryTest, ClipsHaveTheCharacterOfTheirNames) {
    const struct {
        const char* name;
        double minLow, maxLow;  // share of energy below 200 Hz
    } cases[] = {
        {"explosion", 0.5, 1.0},   {"engine_loop", 0.5, 1.0},        {"rotor_loop", 0.3, 1.0},
        {"click", 0.0, 0.05},      {"warning", 0.0, 0.05},           {"evac_begin", 0.0, 0.05},
        {"evac_end", 0.0, 0.05},   {"ambient_nature_day", 0.0, 0.3}, {"start_signal", 0.0, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double low = EnergyBelow(Library().Find(c.name)->samples(), 200.0f);
        EXPECT_GE(low, c.minLow);
        EXPECT_LE(low, c.maxLow);
    }
    // The sniper's shot is the heavier one: more of it lasts past the rifle's half second.
    const std::vector<float>& rifle = Library().Find("gunshot")->samples();
    const std::vector<float>& sniper = Library().Find("sniper_shot")->samples();
    EXPECT_GT(sniper.size(), rifle.size());
    EXPECT_GT(Rms(sniper, 22050, 22050), Rms(rifle, 22050, rifle.size() - 22050));
    // The two bites are different sounds, so a zombie's pick between them is heard.
    EXPECT_NE(Library().Find("zombie_bite")->samples(), Library().Find("zombie_bite_2")->samples());
}

TEST(ClipLibraryTest, SynthesisIsDeterministic) {
    const ClipLibrary again;
    for (const AudioClip& clip : Library().clips()) {
        SCOPED_TRACE(clip.name());
        const AudioClip* other = again.Find(clip.name());
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(clip.samples() == other->samples());
    }
    // A clip made on its own equals the library's, whatever was made before it.
    const std::optional<AudioClip> alone = ClipSynth::Make("music_final");
    ASSERT_TRUE(alone.has_value());
    EXPECT_TRUE(alone->samples() == Library().Find("music_final")->samples());
}

TEST(ClipLibraryTest, UnknownNamesFindNothing) {
    EXPECT_EQ(Library().Find("no_such_clip"), nullptr);
    EXPECT_EQ(Library().Find("Gunshot"), nullptr);  // names are exact
    EXPECT_EQ(Library().Find(""), nullptr);
    EXPECT_FALSE(ClipSynth::Make("no_such_clip").has_value());
}

TEST(AudioClipTest, KeepsSamplesWithinFullScale) {
    const AudioClip clip("x", {0.5f, 2.0f, -3.0f, std::nanf(""), INFINITY, -INFINITY, -0.25f}, false);
    EXPECT_EQ(clip.samples(), (std::vector<float>{0.5f, 1.0f, -1.0f, 0.0f, 1.0f, -1.0f, -0.25f}));
    EXPECT_EQ(clip.frameCount(), 7);
    EXPECT_DOUBLE_EQ(clip.lengthSeconds(), 7.0 / 44100.0);
}

}  // namespace
}  // namespace ls
