/*
 * Checks how a level's time of day, weather, fog and sounds follow from its own data and from
 * stored settings. Dressed builds a small scene with a sun, a rain object and four light presets;
 * SoundBed builds one with the match clock, two music sources and an ambient loop. Both wire their
 * components inside a construction scope, so the creation step sees finished fields, and the tests
 * then read the results from the scene. The music tests also run frames, because the cross-fade
 * moves with time.
 */
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "WorldTestKit.h"
#include "runtime/render/Light.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "world/GameMapOther.h"

namespace ls::test {
namespace {

// Derives each value from `shade` so that presets are easy to tell apart. Preset(0.2, 40) gives
// light (0.2, 0.2, 1), ambient 0.1 grey, shadow strength 0.2 and rotation (40, 30, 0).
SceneLightType Preset(float shade, float pitch) {
    SceneLightType p;
    p.lightColor = {shade, shade, 1.0f, 1.0f};
    p.ambientColor = {shade / 2, shade / 2, shade / 2, 1.0f};
    p.lightRotation = {pitch, 30.0f, 0.0f};
    p.lightShadows = shade;
    return p;
}

// A level ready for checks as soon as it is constructed. The log sink keeps a pointer to this
// object, so it has to stay where it was built.
struct Dressed {
    Scene scene;
    Light* sun = nullptr;
    GameObject* rain = nullptr;
    GameMapOther* other = nullptr;
    std::vector<std::string> errors;

    // `configure` runs before the creation step reads the store and dresses the level.
    Dressed(SettingsStore* store, const std::function<void(GameMapOther&)>& configure) {
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        scene.SetStore(store);
        // Lives until the constructor returns, so the references, the presets and whatever
        // `configure` sets are all in place before the creation step runs.
        Scene::Construction scope(scene);
        sun = scene.CreateObject("Sun")->AddComponent<Light>();
        rain = scene.CreateObject("Rain");
        other = scene.CreateObject("MapOther")->AddComponent<GameMapOther>();
        other->sunLight = sun;
        other->objectRain = rain->ref();
        // The list position is the time of day, 0 to 3; the last entry, with shade 0.2, serves as
        // the night.
        other->sceneLightTypes = {Preset(1.0f, 50), Preset(0.9f, 70), Preset(0.6f, 10), Preset(0.2f, 40)};
        configure(*other);
    }
};

TEST(Lighting, StoredTimeOfDayPicksThePresetForSunAndAmbient) {
    TempStore t("world_light.db");
    t.store->SetInt("gen_OtherTime", 3);
    // The level asks for preset 0 and the store for 3, so a result of 3 shows that the store wins.
    Dressed d(t.store.get(), [](GameMapOther& o) { o.currentSceneLightType = 0; });
    EXPECT_EQ(d.other->currentSceneLightType, 3);
    EXPECT_EQ(d.sun->color, Vec4(0.2f, 0.2f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(d.sun->shadowStrength, 0.2f);
    // Compares the angle between the two rotations rather than their components, which leaves room
    // for rounding.
    EXPECT_LT(math::Angle(d.sun->gameObject().rotation(), math::Euler(40.0f, 30.0f, 0.0f)), 0.01f);
    EXPECT_EQ(RenderSettings::Of(d.scene).ambientColor, Vec4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_TRUE(d.errors.empty());
}

// The fog takes the time of day's light: a night's haze is dark, a day's pale.
TEST(Lighting, FogColourFollowsTheTimeOfDay) {
    // Builds a complete level for each time of day and returns the colour by value, since the
    // scene is gone once the lambda ends. The fog setting is above zero so that fog is on.
    auto fogFor = [](int time) {
        TempStore t("world_light_fog.db");
        t.store->SetInt("gen_OtherTime", time);
        t.store->SetInt("gen_OtherFog", 10);
        Dressed d(t.store.get(), [](GameMapOther&) {});
        return RenderSettings::Of(d.scene).fogColor;
    };
    const Vec4 day = fogFor(1), night = fogFor(3);
    // The night preset's blue moon (0.2, 0.2, 1) over a 0.1 grey shade: a dark, bluish haze.
    EXPECT_GT(night.z, night.x + 0.05f);
    EXPECT_LT(night.z, 0.35f);
    EXPECT_FLOAT_EQ(night.w, 1.0f);
    EXPECT_GT(day.x + day.y + day.z, 2.0f * (night.x + night.y + night.z));
    // A pale day must not push a channel past full brightness.
    for (int i = 0; i < 3; ++i) EXPECT_LE(day[i], 1.0f);
}

TEST(Lighting, LevelDataIsKeptWhenTheStoreHasNoKeys) {
    TempStore t("world_light_empty.db");
    Dressed d(t.store.get(), [](GameMapOther& o) {
        o.currentSceneLightType = 1;
        o.currentWeather = 1;
        o.fogDensity = 5;
    });
    EXPECT_EQ(d.sun->color, Vec4(0.9f, 0.9f, 1.0f, 1.0f));
    EXPECT_TRUE(d.rain->activeSelf());
    EXPECT_TRUE(RenderSettings::Of(d.scene).fog);
    // The level's fog number counts thousandths: 5 becomes a density of 0.005.
    EXPECT_FLOAT_EQ(RenderSettings::Of(d.scene).fogDensity, 0.005f);
}

TEST(Lighting, WeatherAndFogEncoding) {
    struct Case {
        int weather, fog;
        bool rain, fogOn;
        float density;
    };
    // Weather 0 is dry while both 1 and 2 bring rain. Fog is on only above zero, so 0 and -3 both
    // switch it off, and 20 gives 20 / 1000 = 0.02.
    const Case cases[] = {
        {0, 0, false, false, 0.0f}, {2, 1, true, true, 0.001f}, {1, 20, true, true, 0.02f}, {0, -3, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        TempStore t("world_weather.db");
        t.store->SetInt("gen_OtherWeather", c.weather);
        t.store->SetInt("gen_OtherFog", c.fog);
        Dressed d(t.store.get(), [](GameMapOther& o) {
            o.currentWeather = 1;  // the stored values win over these
            o.fogDensity = 7;
        });
        const RenderSettings& rs = RenderSettings::Of(d.scene);
        EXPECT_EQ(d.rain->activeSelf(), c.rain) << "weather " << c.weather;
        EXPECT_EQ(rs.fog, c.fogOn) << "fog " << c.fog;
        // The density is compared only while the fog is on; the zeros in the other rows are not
        // checked.
        if (c.fogOn) {
            EXPECT_NEAR(rs.fogDensity, c.density, 1e-7f) << "fog " << c.fog;
        }
        // The component keeps the stored number as it came, even -3; only the render settings get
        // the converted density.
        EXPECT_FLOAT_EQ(d.other->fogDensity, static_cast<float>(c.fog));
    }
}

TEST(Lighting, PresetIndexOutsideTheListIsReportedAndLeavesTheSunAlone) {
    TempStore t("world_light_bad.db");
    // Dressed has four presets, so 3 is the last valid index.
    t.store->SetInt("gen_OtherTime", 7);
    Dressed d(t.store.get(), [](GameMapOther&) {});
    // Taken from a fresh Light, so the test holds whatever the default colour is.
    const Vec4 before = Light().color;
    EXPECT_EQ(d.sun->color, before);
    // Exactly one report is expected, and the assertion also guards the access to the first entry
    // below.
    ASSERT_EQ(d.errors.size(), 1u);
    EXPECT_NE(d.errors[0].find("currentSceneLightType 7"), std::string::npos) << d.errors[0];
}

}  // namespace
}  // namespace ls::test

#include "match/GameController.h"
#include "runtime/audio/AudioSource.h"
#include "world/GameAudioController.h"

namespace ls::test {
namespace {

// The samples are all zero; the tests tell clips apart by name alone.
AudioClip MakeClip(const std::string& name) { return AudioClip(name, std::vector<float>(64, 0.0f), true); }

// The clips are declared before the scene, so they are destroyed after it and the pointers held by
// the audio controller stay valid for the scene's whole life. Those pointers lead into this
// object, so it must not be moved.
struct SoundBed {
    AudioClip cityDay = MakeClip("ambient_city_day"), cityNight = MakeClip("ambient_city_night");
    AudioClip natureDay = MakeClip("ambient_nature_day"), natureNight = MakeClip("ambient_nature_night");
    Scene scene;
    GameController* controller = nullptr;
    AudioSource* music = nullptr;
    AudioSource* finale = nullptr;
    AudioSource* ambient = nullptr;
    GameAudioController* audio = nullptr;

    SoundBed(SettingsStore* store, int32_t time, int32_t level, float roundTime, float finaleVolume = 0.0f) {
        scene.SetStore(store);
        // As in Dressed, the scope closes after the last assignment, so the controller starts with
        // its sources, clips, time and level set.
        Scene::Construction scope(scene);
        controller = scene.CreateObject("Controller")->AddComponent<GameController>();
        controller->RoundTime = roundTime;
        music = scene.CreateObject("Music")->AddComponent<AudioSource>();
        finale = scene.CreateObject("MusicEnd")->AddComponent<AudioSource>();
        finale->volume = finaleVolume;
        ambient = scene.CreateObject("Ambient")->AddComponent<AudioSource>();
        audio = scene.CreateObject("Audio")->AddComponent<GameAudioController>();
        audio->musicAmbient = music;
        audio->musicAmbientEnd = finale;
        audio->soundsAmbient = ambient;
        audio->soundAmbientCityDay = {&cityDay, cityDay.name()};
        audio->soundAmbientCityNight = {&cityNight, cityNight.name()};
        audio->soundAmbientNatureDay = {&natureDay, natureDay.name()};
        audio->soundAmbientNatureNight = {&natureNight, natureNight.name()};
        audio->time = time;
        audio->level = level;
    }
    void Frame(float dt) {
        scene.RunFrame(dt);
        scene.EndFrame();
    }
};

TEST(Ambience, LoopByLocationAndTimeOfDay) {
    struct Case {
        int32_t level, time;
        const char* clip;
    };
    // Level 0 is the city, 1 and 2 are nature; times 0 and 1 take the day loop, 2 and 3 the night
    // loop.
    const Case cases[] = {{0, 0, "ambient_city_day"},     {0, 1, "ambient_city_day"},     {0, 2, "ambient_city_night"},
                          {1, 1, "ambient_nature_day"},   {2, 3, "ambient_nature_night"}, {0, 3, "ambient_city_night"}};
    for (const Case& c : cases) {
        SoundBed bed(nullptr, c.time, c.level, 100.0f);
        ASSERT_TRUE(bed.ambient->clip) << c.level << "/" << c.time;
        EXPECT_EQ(bed.ambient->clip->name(), c.clip) << "level " << c.level << ", time " << c.time;
        // SoundBed never sets this reference, so the component must have found the controller by
        // itself.
        EXPECT_EQ(bed.audio->gameController.get(), bed.controller);
    }
}

TEST(Ambience, StoredTimeAndLocationReplaceTheLevelData) {
    TempStore t("world_ambience.db");
    t.store->SetInt("gen_OtherTime", 2);
    t.store->SetInt("gen_CurentChunkSet", 1);
    // The level data asks for a city day (0, 0); both stored values have to win to give the nature
    // night loop.
    SoundBed bed(t.store.get(), 0, 0, 100.0f);
    EXPECT_EQ(bed.audio->time, 2);
    EXPECT_EQ(bed.audio->level, 1);
    EXPECT_EQ(bed.ambient->clip->name(), "ambient_nature_night");
}

TEST(Ambience, MusicCrossFadesOnlyBelow36Seconds) {
    SoundBed calm(nullptr, 0, 0, 40.0f);
    // Three seconds in all: from 40 the clock gets down to about 37, still above the threshold of
    // 36.
    for (int i = 0; i < 30; ++i) calm.Frame(0.1f);
    EXPECT_FLOAT_EQ(calm.music->volume, 1.0f);
    EXPECT_FLOAT_EQ(calm.finale->volume, 0.0f);
    // Silent from the start, the final music's source is off until the fade raises it.
    EXPECT_FALSE(calm.finale->enabled());
    EXPECT_TRUE(calm.music->enabled());

    SoundBed tense(nullptr, 0, 0, 35.9f);
    tense.Frame(0.25f);
    // One frame of 0.25 s closes a twentieth of the gap (0.2 x 0.25).
    EXPECT_NEAR(tense.music->volume, 0.95f, 1e-5f);
    EXPECT_NEAR(tense.finale->volume, 0.05f, 1e-5f);
    EXPECT_TRUE(tense.finale->enabled());
    // Each frame of 0.1 s closes 0.2 x 0.1 = 2% of the remaining gap, so the volumes approach
    // their ends without a fixed finish. The 60 seconds also run past the 35.9 left in the match.
    for (int i = 0; i < 600; ++i) tense.Frame(0.1f);
    EXPECT_LT(tense.music->volume, 0.01f);
    EXPECT_GT(tense.finale->volume, 0.99f);

    // After the end of the match (no time left) the fade goes on all the same.
    SoundBed over(nullptr, 0, 0, 0.0f);
    over.Frame(0.25f);
    EXPECT_LT(over.music->volume, 1.0f);
}

TEST(Ambience, PausedGameHoldsTheFade) {
    SoundBed bed(nullptr, 0, 0, 10.0f);
    // With 10 seconds left the fade would be running; at time scale 0 the frames still run but
    // must not move the volume at all.
    bed.scene.SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) bed.Frame(0.1f);
    EXPECT_FLOAT_EQ(bed.music->volume, 1.0f);
}

}  // namespace
}  // namespace ls::test
