// Music and the other sounds are mixed under volumes of their own: one turned down leaves the
// other as it was, and a change ramps instead of jumping.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/audio/AudioMixer.h"

namespace ls {
namespace {

// One second of a flat level. The name matters here, because GroupOf sorts clips by it.
AudioClip Constant(const char* name, float level) {
    return AudioClip(name, std::vector<float>(AudioClip::kSampleRate, level), true);
}

// The steady level of one channel after the fades have settled.
float Settled(AudioMixer& m) {
    // Two floats per frame, so the value returned is the left sample of the last of 2000 frames.
    std::vector<float> out(2 * 2000);
    m.Mix(out.data(), 2000);
    return out[2 * 1999];
}

TEST(MixerGroups, EachGroupFollowsItsOwnVolumeUnderTheMaster) {
    const AudioClip music = Constant("music_match", 0.2f), shot = Constant("rifle_shot", 0.1f);
    EXPECT_EQ(AudioMixer::GroupOf(music), AudioMixer::Group::music);
    EXPECT_EQ(AudioMixer::GroupOf(shot), AudioMixer::Group::effects);
    EXPECT_EQ(AudioMixer::GroupOf(Constant("ambient_music_box", 0.1f)), AudioMixer::Group::effects) << "a prefix, not a substring";

    struct Case {
        float master, musicVolume, effects, expected;
    };
    // The expected level is master * (musicVolume * 0.2 + effects * 0.1). The fourth row gives 0.5
    // * (0.5 * 0.2 + 0.1) = 0.1, and the last one clamps to 1 and 0, leaving 0.2.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 0.3f},  {1.0f, 0.0f, 1.0f, 0.1f}, {1.0f, 1.0f, 0.0f, 0.2f},
        {0.5f, 0.5f, 1.0f, 0.1f},  {0.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 2.0f, -1.0f, 0.2f},  // clamped to 0..1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.master << " " << c.musicVolume << " " << c.effects);
        // A new mixer for each case, so no volume or voice carries over from the row before.
        AudioMixer m;
        m.Play(&music, 1.0f, true);
        m.Play(&shot, 1.0f, true);
        m.SetMasterVolume(c.master);
        m.SetGroupVolume(AudioMixer::Group::music, c.musicVolume);
        m.SetGroupVolume(AudioMixer::Group::effects, c.effects);
        EXPECT_NEAR(Settled(m), c.expected, 1e-5f);
    }
}

TEST(MixerGroups, AChangeRampsUnlessSettledBeforeThePlay) {
    const AudioClip music = Constant("music_final", 0.5f);
    AudioMixer ramped;
    ramped.Play(&music, 1.0f, true);
    // Gets the fade-in out of the way, so that the samples below show only the volume ramp.
    Settled(ramped);
    ramped.SetGroupVolume(AudioMixer::Group::music, 0.0f);
    std::vector<float> out(2 * 10);
    ramped.Mix(out.data(), 10);
    EXPECT_GT(out[2 * 9], 0.49f) << "ten samples into a one-frame ramp the music is still nearly full";
    EXPECT_NEAR(Settled(ramped), 0.0f, 1e-6f);

    AudioMixer settled;
    settled.SetGroupVolume(AudioMixer::Group::music, 0.0f);
    // Has to come after the volume is set and before the mix. Without it the group would still be
    // ramping down from full, and the start of the music would be heard.
    settled.SettleVolumes();
    settled.Play(&music, 1.0f, true);
    settled.Mix(out.data(), 10);
    for (float s : out) EXPECT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace ls
