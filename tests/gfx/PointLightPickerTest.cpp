// Which point lights the world shader gets: the brightest few that reach into the view, in an
// order that does not depend on the scene's object order, and never a broken or dark one.
#include <gtest/gtest.h>

#if LS_HAVE_WINDOW

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "runtime/gfx/PointLightPicker.h"
#include "runtime/render/PointLight.h"
#include "runtime/scene/Scene.h"

namespace ls {
namespace {

// A box view: x, y and z within 10 of the origin.
const Frustum kView(glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, -10.0f, 10.0f));

struct Lights {
    Scene scene;
    std::vector<PointLight*> all;
    PointLight* Add(const std::string& name, const Vec3& at, float intensity, float range = 3.0f) {
        GameObject* o = scene.CreateObject(name);
        o->SetPosition(at);
        auto* l = o->AddComponent<PointLight>();
        l->color = Vec4(1.0f);
        l->intensity = intensity;
        l->range = range;
        all.push_back(l);
        return l;
    }
};

std::vector<uint64_t> Ids(const std::vector<PointLightPicker::Picked>& picked) {
    std::vector<uint64_t> ids;
    for (const auto& p : picked) ids.push_back(p.objectId);
    return ids;
}

TEST(PointLightPicker, KeepsTheBrightestThenTheNearestToTheMiddleInAFixedOrder) {
    Lights l;
    // Twelve equal lights along x, and two brighter ones at the far edge of the view.
    std::vector<PointLight*> row;
    for (int i = 0; i < 12; ++i) row.push_back(l.Add("Row", Vec3(-8.0f + 1.5f * static_cast<float>(i), 0, 0), 1.0f));
    PointLight* bright = l.Add("Bright", Vec3(9, 0, 0), 4.0f);
    PointLight* brighter = l.Add("Brighter", Vec3(-9, 0, 0), 5.0f);

    PointLightPicker picker;
    const auto picked = picker.Pick(l.all, kView, Vec3(0.0f));
    ASSERT_EQ(picked.size(), static_cast<size_t>(PointLightPicker::kMaxLights));
    EXPECT_EQ(picked[0].objectId, brighter->gameObject().id());
    EXPECT_EQ(picked[1].objectId, bright->gameObject().id());
    // Then the row's six nearest the focus, nearest first, whatever their object order.
    std::vector<PointLight*> byFocus = row;
    std::stable_sort(byFocus.begin(), byFocus.end(), [](PointLight* a, PointLight* b) {
        return std::abs(a->gameObject().position().x) < std::abs(b->gameObject().position().x);
    });
    for (size_t i = 2; i < picked.size(); ++i) EXPECT_EQ(picked[i].objectId, byFocus[i - 2]->gameObject().id()) << i;

    // The scene's order does not matter.
    std::vector<PointLight*> reversed(l.all.rbegin(), l.all.rend());
    PointLightPicker other;
    EXPECT_EQ(Ids(other.Pick(reversed, kView, Vec3(0.0f))), Ids(picked));
}

TEST(PointLightPicker, TiesAtEqualDistanceGoToTheOlderObject) {
    Lights l;
    PointLight* first = l.Add("A", Vec3(2, 0, 0), 1.0f);
    PointLight* second = l.Add("B", Vec3(-2, 0, 0), 1.0f);
    PointLightPicker picker;
    const std::vector<PointLight*> backwards{second, first};
    const auto picked = picker.Pick(backwards, kView, Vec3(0.0f));
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].objectId, first->gameObject().id());
}

TEST(PointLightPicker, LeavesOutWhatLightsNothingAndPassesTheFlashNow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Case {
        const char* name;
        Vec3 at;
        float intensity, range;
        bool picked;
    } cases[] = {
        {"inside", {0, 0, 0}, 1.0f, 3.0f, true},
        {"outside, its reach touching the view", {12, 0, 0}, 1.0f, 3.0f, true},
        {"outside, out of reach", {14, 0, 0}, 1.0f, 3.0f, false},
        {"behind the far plane", {0, 0, 20}, 1.0f, 3.0f, false},
        {"dark", {0, 0, 0}, 0.0f, 3.0f, false},
        {"negative", {0, 0, 0}, -2.0f, 3.0f, false},
        {"no range", {0, 0, 0}, 1.0f, 0.0f, false},
        {"NaN intensity", {0, 0, 0}, nan, 3.0f, false},
        {"NaN range", {0, 0, 0}, 1.0f, nan, false},
        {"NaN position", {nan, 0, 0}, 1.0f, 3.0f, false},
        {"infinite intensity", {0, 0, 0}, std::numeric_limits<float>::infinity(), 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lights l;
        PointLight* light = l.Add(c.name, c.at, c.intensity, c.range);
        // A sound light alongside: a broken one must not keep it out.
        l.Add("Sound", Vec3(1, 1, 1), 0.5f);
        PointLightPicker picker;
        const auto picked = picker.Pick(l.all, kView, Vec3(0.0f));
        const bool found = std::any_of(picked.begin(), picked.end(), [&](const auto& p) { return p.objectId == light->gameObject().id(); });
        EXPECT_EQ(found, c.picked);
        EXPECT_EQ(picked.size(), c.picked ? 2u : 1u);
    }

    // Switched off, its object inactive, a flash that has faded: nothing; a flash half way gives
    // its brightness now.
    Lights l;
    PointLight* off = l.Add("Off", Vec3(0.0f), 1.0f);
    off->SetEnabled(false);
    l.Add("Inactive", Vec3(0.0f), 1.0f)->gameObject().SetActive(false);
    PointLight* faded = l.Add("Faded", Vec3(0.0f), 1.0f);
    faded->flashTime = 0.2f;
    faded->time = 0.2f;
    PointLight* flash = l.Add("Flash", Vec3(0.0f), 2.0f);
    flash->color = Vec4(1.0f, 0.5f, 0.0f, 1.0f);
    flash->flashTime = 0.2f;
    flash->time = 0.1f;
    PointLightPicker picker;
    const auto picked = picker.Pick(l.all, kView, Vec3(0.0f));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].objectId, flash->gameObject().id());
    // Half way through a quadratic fade: 2 x 0.5^2.
    EXPECT_NEAR(picked[0].color.x, 0.5f, 1e-5f);
    EXPECT_NEAR(picked[0].color.y, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(picked[0].range, 3.0f);
}

}  // namespace
}  // namespace ls

#endif
