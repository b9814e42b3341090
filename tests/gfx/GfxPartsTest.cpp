// The drawing side's parts that need no GPU: particle quads within the quality budget, repeatable
// and shaped as each effect should read, screenshot files and the pictures folder F12 writes into.
#include <gtest/gtest.h>

#if LS_HAVE_WINDOW

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "runtime/gfx/ParticleBuilder.h"
#include "runtime/gfx/ScreenshotWriter.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/scene/Scene.h"

namespace ls {
namespace {

namespace fs = std::filesystem;

// Returns an effect frozen 0.4 s into its 2 s loop. The time is written after Play(), so it holds
// whatever Play() leaves there. Tests change the fields afterwards through the returned pointer
// and never delete it; the scene has to outlive its use.
ParticleEffect* AddEffect(Scene& scene, ParticleKind kind, float rate) {
    GameObject* o = scene.CreateObject("Effect");
    auto* e = o->AddComponent<ParticleEffect>();
    e->kind = kind;
    e->loop = true;
    e->rate = rate;
    e->radius = 6.0f;
    e->duration = 2.0f;
    e->Play();
    e->time = 0.4f;
    return e;
}

TEST(ParticleBuilder, EveryKindStaysWithinTheBudgetAndRepeats) {
    Scene scene;
    const ParticleKind kinds[] = {ParticleKind::explosion, ParticleKind::muzzleFlash, ParticleKind::rain, ParticleKind::smoke,
                                  ParticleKind::ring};
    ParticleBuilder::View view;
    view.cameraPosition = Vec3(0, 40, -30);
    for (ParticleKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const ParticleEffect* e = AddEffect(scene, kind, 5000.0f);
        // The lists start empty for each budget, so their sizes together must equal the returned
        // count. With budget 0 the first two checks force a count of 0 and two empty lists, and
        // the "shows something" check is left out.
        for (int budget : {0, 1, 7, 100000}) {
            std::vector<QuadInstance> blend, glow;
            const int used = ParticleBuilder::Build(*e, view, 42, budget, blend, glow);
            EXPECT_LE(used, budget);
            EXPECT_EQ(static_cast<size_t>(used), blend.size() + glow.size());
            if (budget >= 1) {
                EXPECT_GT(used, 0) << "a playing effect shows something";
            }
        }
        // The picture is a function of the state: the same call gives the same quads.
        std::vector<QuadInstance> a1, g1, a2, g2;
        ParticleBuilder::Build(*e, view, 42, 500, a1, g1);
        ParticleBuilder::Build(*e, view, 42, 500, a2, g2);
        // The sizes are asserted, not just expected, because the loop below indexes a2 with a1's
        // range.
        ASSERT_EQ(a1.size(), a2.size());
        ASSERT_EQ(g1.size(), g2.size());
        for (size_t i = 0; i < a1.size(); ++i) EXPECT_EQ(a1[i].centre, a2[i].centre);
    }
}

// The budget of 1000 leaves plenty of room, so a count of 0 can only come from the effect being
// stopped.
TEST(ParticleBuilder, StoppedEffectDrawsNothing) {
    Scene scene;
    ParticleEffect* e = AddEffect(scene, ParticleKind::rain, 100.0f);
    e->Stop();
    std::vector<QuadInstance> blend, glow;
    EXPECT_EQ(ParticleBuilder::Build(*e, ParticleBuilder::View{}, 1, 1000, blend, glow), 0);
    EXPECT_TRUE(blend.empty() && glow.empty());
}

TEST(ParticleBuilder, RainStreaksStayVisibleFromAfar) {
    // From the tactical camera tens of metres up a drop's own size is far below a pixel.
    Scene scene;
    const ParticleEffect* e = AddEffect(scene, ParticleKind::rain, 200.0f);
    ParticleBuilder::View view;
    view.cameraPosition = Vec3(0, 80, -56);
    std::vector<QuadInstance> blend, glow;
    ParticleBuilder::Build(*e, view, 3, 1000, blend, glow);
    // Without this an empty list would pass, as the loop below would check nothing.
    ASSERT_FALSE(blend.empty());
    for (const QuadInstance& q : blend) {
        // Dividing by the distance gives an apparent size that does not depend on how far the drop
        // is. At the origin, about 97.7 m from this camera, axisU has to be longer than about
        // 0.098 m.
        const float distance = glm::length(Vec3(q.centre) - view.cameraPosition);
        EXPECT_GT(glm::length(Vec3(q.axisU)) / distance, 0.001f);  // about 1.5 px wide at 1080p and 50 degrees
    }
}

// The picture's number travels as a float in centre.w, so 0.5 is added before the cast to round
// it: 2.9999 counts as 3, not 2. Quads fainter than minAlpha are left out, which lets a test treat
// a faded particle as gone.
int CountPicture(const std::vector<QuadInstance>& quads, QuadPicture picture, float minAlpha = 0.01f) {
    int n = 0;
    for (const QuadInstance& q : quads)
        if (static_cast<int>(q.centre.w + 0.5f) == static_cast<int>(picture) && q.color.w >= minAlpha) ++n;
    return n;
}

TEST(ParticleBuilder, ExplosionBurnsFirstAndLeavesRisingSmoke) {
    Scene scene;
    ParticleEffect* e = AddEffect(scene, ParticleKind::explosion, 0.0f);
    e->loop = false;
    e->radius = 4.0f;
    e->duration = 3.0f;
    ParticleBuilder::View view;
    view.cameraPosition = Vec3(0, 80, -56);
    // Rebuilds the effect at a fraction u of its duration, so 0.05 is 0.15 s and 0.9 is 2.7 s.
    // Both lists are joined, replacing what the output held, so the counts don't depend on which
    // list a picture goes into.
    auto at = [&](float u, std::vector<QuadInstance>& all) {
        e->time = u * e->duration;
        std::vector<QuadInstance> blend, glow;
        ParticleBuilder::Build(*e, view, 9, 4000, blend, glow);
        all = blend;
        all.insert(all.end(), glow.begin(), glow.end());
    };
    std::vector<QuadInstance> early, late;
    at(0.05f, early);
    EXPECT_GE(CountPicture(early, QuadPicture::Fire), 10) << "a fireball, not a flat blob";
    EXPECT_EQ(CountPicture(early, QuadPicture::Flash), 1);
    at(0.9f, late);
    EXPECT_EQ(CountPicture(late, QuadPicture::Fire), 0) << "the fire has burnt out";
    EXPECT_EQ(CountPicture(late, QuadPicture::Flash), 0);
    ASSERT_GE(CountPicture(late, QuadPicture::Puff), 5) << "smoke outlives the fire";
    // The object is never moved from where it was created, so a puff's height is compared with the
    // 4 m radius directly. Every puff is checked here, even one too faint for the count above.
    for (const QuadInstance& q : late) {
        if (static_cast<int>(q.centre.w + 0.5f) == static_cast<int>(QuadPicture::Puff)) {
            EXPECT_GT(q.centre.y, e->radius) << "risen above the blast";
        }
    }
}

TEST(ParticleBuilder, OneShotSmokeStartsEmptyAndHasClearedWhenItStops) {
    Scene scene;
    ParticleEffect* e = AddEffect(scene, ParticleKind::smoke, 4.0f);
    e->loop = false;
    e->duration = 8.0f;
    ParticleBuilder::View view;
    // Counts puffs with an alpha of at least 0.03, stricter than the default 0.01, so a nearly
    // transparent puff passes as cleared.
    const auto visible = [&](float t) {
        e->time = t;
        std::vector<QuadInstance> blend, glow;
        ParticleBuilder::Build(*e, view, 5, 4000, blend, glow);
        return CountPicture(blend, QuadPicture::Puff, 0.03f);
    };
    EXPECT_EQ(visible(0.0f), 0);
    EXPECT_GT(visible(2.0f), 3);
    EXPECT_EQ(visible(7.99f), 0) << "the last puffs vanish at once when the effect stops";
    // A chimney that loops has always been burning.
    e->loop = true;
    // The same moment gave no puffs above; only the loop flag has changed.
    EXPECT_GT(visible(0.0f), 3);
}

TEST(ParticleBuilder, MuzzleFlashLiesAlongForwardAndReadsFromTheTacticalCamera) {
    Scene scene;
    ParticleEffect* e = AddEffect(scene, ParticleKind::muzzleFlash, 0.0f);
    e->loop = false;
    e->duration = 0.1f;
    e->size = 0.2f;
    e->time = 0.01f;
    // The object is turned before forward() is read, so quads laid along a fixed axis instead of
    // the object's own would fail the check below.
    e->gameObject().SetRotation(math::Euler(0.0f, 90.0f, 0.0f));
    const Vec3 fwd = e->gameObject().forward();
    ParticleBuilder::View view;
    view.cameraPosition = Vec3(0, 80, -56);
    std::vector<QuadInstance> blend, glow;
    ParticleBuilder::Build(*e, view, 1, 100, blend, glow);
    ASSERT_FALSE(glow.empty());
    float widest = 0.0f;
    for (const QuadInstance& q : glow) {
        EXPECT_GT(glm::dot(Vec3(q.centre), fwd), 0.05f) << "ahead of the muzzle";
        // Only the widest quad has to be readable from afar; smaller ones may accompany it. At
        // about 97.7 m the limit of 0.006 asks for an axisU of roughly 0.59 m, although the
        // effect's size is 0.2.
        widest = std::max(widest, glm::length(Vec3(q.axisU)));
    }
    // About 8 px at 1080p from 98 m: a 20 cm flash would be two.
    EXPECT_GT(widest / glm::length(view.cameraPosition), 0.006f);
}

// Sets environment variables for one test and puts them back.
class EnvScope {
public:
    // An empty optional unsets the variable. The old value is copied into a string before the
    // change, because the pointer from getenv may not survive setenv or unsetenv.
    void Set(const char* name, const std::optional<std::string>& value) {
        if (const char* old = std::getenv(name)) saved_.emplace_back(name, std::string(old));
        else saved_.emplace_back(name, std::nullopt);
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Undoes the changes newest first, which matters when a name was set twice.
    // EnvironmentWinsAndNamesNeverRepeat sets XDG_PICTURES_DIR after SetUp has unset it: going
    // backwards first unsets it, then restores the value from before the test. Going forwards
    // would end with it unset.
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    // One entry per Set call, in call order; nullopt marks a variable that did not exist, which is
    // different from an empty one.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Gives each test a temporary home folder, so the user's real settings and pictures are neither
// read nor written. TearDown deletes the folder, then env_ restores the variables when the fixture
// is destroyed.
class PicturesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("ls-pictures-" + std::to_string(::getpid()));
        // The process id keeps parallel runs apart, but ids get reused, so leftovers of a run that
        // never reached TearDown are cleared first.
        fs::remove_all(home_);
        fs::create_directories(home_ / ".config");
        env_.Set("HOME", home_.string());
        // With both variables unset, the lookup has to go through .config under the temporary
        // HOME, where UserDirs writes.
        env_.Set("XDG_CONFIG_HOME", std::nullopt);
        env_.Set("XDG_PICTURES_DIR", std::nullopt);
    }
    void TearDown() override { fs::remove_all(home_); }
    // Each call replaces the file. The temporary stream closes at the end of the statement, so the
    // text is on disk before PicturesPath reads it. $HOME is written literally, for the reader to
    // expand.
    void UserDirs(const std::string& line) { std::ofstream(home_ / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << line << "\n"; }

    fs::path home_;
    EnvScope env_;
};

TEST_F(PicturesFolder, FollowsTheDesktopsNamedFolder) {
    const struct {
        const char* line;
        fs::path folder;  // relative to home
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Изображения\"", "Изображения"},
        {"XDG_PICTURES_DIR=\"$HOME/Shots/2026\"", "Shots/2026"},
        {"XDG_PICTURES_DIR=\"$HOME\"", "Pictures"},       // home itself: the desktop has none
        {"XDG_PICTURES_DIR=\"relative/path\"", "Pictures"},  // not a folder we can trust
        {"XDG_MUSIC_DIR=\"$HOME/Music\"", "Pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        UserDirs(c.line);
        // The test never creates the target folder itself, so the is_directory check below shows
        // that PicturesPath does.
        const fs::path file = ScreenshotWriter::PicturesPath();
        EXPECT_EQ(file.parent_path(), home_ / c.folder);
        EXPECT_TRUE(fs::is_directory(home_ / c.folder));
        EXPECT_EQ(file.extension(), ".png");
    }
}

TEST_F(PicturesFolder, EnvironmentWinsAndNamesNeverRepeat) {
    UserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"");
    env_.Set("XDG_PICTURES_DIR", (home_ / "chosen").string());
    const fs::path first = ScreenshotWriter::PicturesPath();
    EXPECT_EQ(first.parent_path(), home_ / "chosen");
    // The name counts as taken only once a file exists there, so the test writes one before asking
    // again.
    std::ofstream(first) << "taken";
    const fs::path second = ScreenshotWriter::PicturesPath();
    EXPECT_NE(second, first) << "a second F12 within the same second must not overwrite the first";
}

TEST(ScreenshotWriter, RefusesWhatCannotBeWritten) {
    std::string why;
    // A 4 x 4 picture at four bytes a pixel needs 64 bytes and gets 10. The 2 x 2 ones below get
    // exactly 16, so there only the folder decides the outcome.
    EXPECT_FALSE(ScreenshotWriter::WritePng("/tmp/ls-never.png", 4, 4, std::vector<uint8_t>(10), why));
    EXPECT_FALSE(why.empty());
    // Cleared so that the next failure has to supply its own reason.
    why.clear();
    EXPECT_FALSE(ScreenshotWriter::WritePng("/nonexistent-folder/x.png", 2, 2, std::vector<uint8_t>(16, 255), why));
    EXPECT_FALSE(why.empty());
    const fs::path ok = fs::temp_directory_path() / ("ls-shot-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(ScreenshotWriter::WritePng(ok.string(), 2, 2, std::vector<uint8_t>(16, 255), why)) << why;
    // A PNG's signature alone takes 8 bytes, so the file must hold more than that.
    EXPECT_GT(fs::file_size(ok), 8u);
    fs::remove(ok);
}

}  // namespace
}  // namespace ls

#endif  // LS_HAVE_WINDOW
