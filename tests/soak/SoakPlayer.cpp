#include "soak/SoakPlayer.h"

#include "command/UnitController.h"
#include "match/GameController.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Widget.h"

namespace ls::test {

namespace {
// A person needs a moment between presses; so does the roster, which steps once a frame.
constexpr double kActionGap = 0.25;
constexpr double kStartAfter = 6.0;
constexpr int kSnipersEntry = 2;
}  // namespace

uint32_t SoakPlayer::Next() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 7;
    random_ ^= random_ << 17;
    return static_cast<uint32_t>(random_ >> 11);
}

void SoakPlayer::Tap(Scene& scene, const Vec2& at) {
    Input& in = scene.input();
    in.SetMousePosition(at);
    in.PressMouse();
    releasePending_ = true;
    releaseAt_ = at;
}

// A point of the map that the camera shows, not under the interface, hit by the roster's own
// pointer ray: the same check a tap makes, so most picks are accepted (a building or a unit in
// the way is refused by the roster, as for a person).
bool SoakPlayer::PickMapPoint(Scene& scene, bool street, Vec2& at) {
    const Camera* camera = Camera::Main(scene);
    if (!camera) return false;
    const float w = static_cast<float>(scene.screenWidth());
    const float h = static_cast<float>(scene.screenHeight());
    for (int attempt = 0; attempt < 64; ++attempt) {
        const Vec2 p{w * (0.1f + 0.8f * static_cast<float>(Next() % 1000) / 1000.0f),
                     h * (0.25f + 0.6f * static_cast<float>(Next() % 1000) / 1000.0f)};
        if (UiSystem::Of(scene).Raycast(p)) continue;
        RaycastHit hit;
        if (!PhysicsWorld::Of(scene).Raycast(camera->ScreenPointToRay(p), PhysicsWorld::kNoLimit,
                                             LayerMask::DefaultRaycast(), hit))
            continue;
        // Most kinds need room on a street; the roofs are the snipers'.
        if (street && (hit.point.y > 0.5f || (hit.gameObject && hit.gameObject->CompareTag("RoofTop")))) continue;
        at = p;
        return true;
    }
    return false;
}

void SoakPlayer::NewLevel(Scene& scene, UnitController& units) {
    roster_ = units.gameObject().ref();
    levelStart_ = scene.time().unscaledTime;
    nextAction_ = levelStart_ + 1.0;
    started_ = false;
    restartAsked_ = false;
    step_ = Step::SelectKind;
    kind_ = -1;
    ++levels_;
    if (placed_.size() < units.GameUnits.size()) placed_.resize(units.GameUnits.size(), 0);
}

void SoakPlayer::Act(Scene& scene, UnitController& units) {
    const double now = scene.time().unscaledTime;
    GameController* game = units.gameController.get();
    if (!game) return;

    if (!restartAsked_ && now - levelStart_ >= restartEvery_) {
        restartAsked_ = true;
        game->RestartLevel();
        return;
    }
    if (now < nextAction_ || game->GameOver) return;
    nextAction_ = now + kActionGap;

    if (!started_ && now - levelStart_ >= kStartAfter) {
        const GameObject* button = game->StartButton.get();
        const Widget* widget = button ? button->GetComponent<Widget>() : nullptr;
        if (widget && button->activeInHierarchy()) {
            Tap(scene, widget->ScreenRect().center());
        }
        started_ = true;
        return;
    }

    switch (step_) {
        case Step::SelectKind: {
            // The next kind round the roster whose button can be pressed now.
            const int count = static_cast<int>(units.GameUnits.size());
            for (int i = 1; i <= count; ++i) {
                const int k = (kind_ + i) % count;
                const Unit& u = units.GameUnits[static_cast<size_t>(k)];
                const Button* button = u.Unit_button.get();
                if (!u.Unit_enabled || !button || !button->gameObject().activeInHierarchy()) continue;
                if (!u.Unit_ready && !u.Unit_is_used) continue;
                const Widget* widget = button->gameObject().GetComponent<Widget>();
                if (!widget) continue;
                kind_ = k;
                wasReady_ = u.Unit_ready;
                Tap(scene, widget->ScreenRect().center());
                step_ = Step::TapMap;
                return;
            }
            break;
        }
        case Step::TapMap: {
            step_ = Step::Wait;
            const Unit& u = units.GameUnits[static_cast<size_t>(kind_)];
            listed_ = u.Unit_object_list.size();
            wasUsed_ = u.Unit_is_used;
            Vec2 at;
            if (units.UnitID == kind_ && PickMapPoint(scene, kind_ != kSnipersEntry, at)) Tap(scene, at);
            break;
        }
        case Step::Wait: {
            const Unit& u = units.GameUnits[static_cast<size_t>(kind_)];
            // The roster readies a kind with charges left at once, so a placement shows as a
            // longer list, a kind used up, or one recharging.
            if (wasReady_ && (u.Unit_object_list.size() > listed_ || (!wasUsed_ && u.Unit_is_used) || !u.Unit_ready))
                ++placed_[static_cast<size_t>(kind_)];
            step_ = Step::SelectKind;
            break;
        }
    }
}

bool SoakPlayer::BeginFrame(Scene& scene, float& deltaTime) {
    if (!inner_.BeginFrame(scene, deltaTime)) return false;
    Input& in = scene.input();
    if (releasePending_) {
        releasePending_ = false;
        in.SetMousePosition(releaseAt_);
        in.ReleaseMouse();
        return true;
    }
    UnitController* units = scene.FindFirst<UnitController>();
    if (!units) return true;
    if (units->gameObject().ref() != roster_) NewLevel(scene, *units);
    Act(scene, *units);
    return true;
}

}  // namespace ls::test
