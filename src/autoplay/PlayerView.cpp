/*
 * Takes a snapshot of the match from what the main camera shows and answers questions about it.
 * Look stores the scene and rebuilds the sight mask first, because Visible needs both, then
 * refills the lists and the panel's values. The counting methods read that snapshot, while the
 * button, pixel and camera queries go to the live scene through the stored pointer, so the scene
 * must still exist when they are called. Before the first Look that pointer is null and those
 * queries report nothing shown.
 */
#include "autoplay/PlayerView.h"

#include <cmath>
#include <cstdlib>

#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"
#include "support/UnitHelicopter.h"

namespace ls {

namespace {

// A unit stands this high above its feet where the eye looks for it (its chest).
constexpr float kChest = 1.0f;
// How much of a sight line may be hidden before the point it was aimed at: the point may lie a
// little inside the surface it stands on, as with a script's world taps.
constexpr float kAllowance = 0.25f;

// An object that is switched off, itself or through a parent, counts as absent, so callers need
// only one null test.
const GameObject* Shown(const Scene& scene, const std::string& name) {
    const GameObject* o = scene.FindByName(name);
    return o && o->activeInHierarchy() ? o : nullptr;
}

// atoi stops at the first character that is not part of a number, so "12/40" reads as 12. A hidden
// widget, a missing Text and text without a leading number all give 0.
int Number(const Scene& scene, const std::string& name) {
    const GameObject* o = Shown(scene, name);
    const Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? std::atoi(t->text.c_str()) : 0;
}

// Leaves y out: a point on a roof and one on the street straight below it are 0 apart.
float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void PlayerView::Look(Scene& scene) {
    scene_ = &scene;
    sight_ = LayerMask::Nothing();
    // A negative layer index is left out of the mask, since it has no bit to set.
    for (const char* layer : {"Default", "Ground", "Buildings", "Water", "UI"}) {
        const int l = scene.LayerByName(layer);
        if (l >= 0) sight_.value |= LayerMask::Of(l).value;
    }
    civilians_.clear();
    zombies_.clear();
    scene.ForEachWithTag(Names::Intern("Human"), [&](GameObject* o) {
        // Only root objects are taken, so a tagged child part does not add a second entry for its
        // unit.
        if (o->parent() == nullptr && Visible(o->position())) civilians_.push_back(o->position());
    });
    scene.ForEachWithTag(Names::Intern("Zombie"), [&](GameObject* o) {
        if (o->parent() == nullptr && Visible(o->position())) zombies_.push_back(o->position());
    });
    spawners_.clear();
    for (GameObject* o : scene.AllObjects())
        if (o->name() == "ZombieSpawner" && o->activeInHierarchy() && Visible(o->position() - Vec3(0.0f, kChest - 0.1f, 0.0f)))
            spawners_.push_back(o->position());
    // With several in view the last one found wins. With none, helicopter_ keeps its earlier
    // place, so helicopterSeen_ has to be checked before it is used.
    helicopterSeen_ = false;
    for (const UnitHelicopter* h : scene.FindAll<UnitHelicopter>()) {
        if (h->cargo_heli || !Visible(h->gameObject().position())) continue;
        helicopterSeen_ = true;
        helicopter_ = h->gameObject().position();
    }

    startShown_ = Shown(scene, "StartButton") != nullptr;
    endShown_ = Shown(scene, "EndPanel") != nullptr;
    won_ = Shown(scene, "WinPanel") != nullptr;
    paused_ = Shown(scene, "UI_Menu") != nullptr;
    // Once the match is over its numbers stand on the end panel.
    const char* prefix = endShown_ ? "Statistic" : "Text";
    // Reads "StatisticHumanSaved" with the end panel up and "TextHumanSaved" during play.
    saved_ = Number(scene, std::string(prefix) + "HumanSaved");
    goal_ = Number(scene, std::string(prefix) + "HumanSaveGoal");
    zombiesKilled_ = Number(scene, std::string(prefix) + "ZombiesKilled");
    civiliansKilled_ = Number(scene, std::string(prefix) + "HumanKilled");
    // This name takes no prefix, so the time reads 0 whenever the widget itself is hidden.
    const GameObject* left = Shown(scene, "TextTimeLeft");
    const Text* leftText = left ? left->GetComponent<Text>() : nullptr;
    timeLeft_ = leftText ? static_cast<float>(std::atof(leftText->text.c_str())) : 0.0f;
    consoleLine_.clear();
    if (const GameObject* c = Shown(scene, "ConsoleText")) {
        if (const Text* t = c->GetComponent<Text>()) {
            std::string s = t->text;
            while (!s.empty() && s.back() == '\n') s.pop_back();
            // Trailing newlines are gone by now; otherwise "a\nb\n" would give an empty last line
            // instead of "b".
            const size_t nl = s.rfind('\n');
            consoleLine_ = nl == std::string::npos ? s : s.substr(nl + 1);
        }
    }
}

PlayerView::Button PlayerView::button(const std::string& widgetName) const {
    Button b;
    const GameObject* o = scene_ ? Shown(*scene_, widgetName) : nullptr;
    if (!o) return b;
    b.shown = true;
    // The qualified name is needed because the nested PlayerView::Button hides the interface
    // component here.
    if (const ls::Button* control = o->GetComponent<ls::Button>()) b.ready = control->interactable;
    for (const GameObject* child : o->children()) {
        if (child->name() == "Extra") b.command = child->activeInHierarchy();
        if (child->name() == "Count")
            if (const Text* t = child->GetComponent<Text>()) b.count = t->text;
    }
    return b;
}

bool PlayerView::Visible(const Vec3& world) const {
    const Camera* camera = scene_ ? Camera::Main(*scene_) : nullptr;
    if (!camera) return false;
    const Vec3 at = world + Vec3(0.0f, kChest, 0.0f);
    const Vec3 screen = camera->WorldToScreenPoint(at);
    const float w = static_cast<float>(scene_->screenWidth()), h = static_cast<float>(scene_->screenHeight());
    // Written as a negated comparison so that a NaN depth is refused along with points behind the
    // camera.
    if (!(screen.z > 0.0f) || screen.x < 0.0f || screen.x >= w || screen.y < 0.0f || screen.y >= h) return false;
    const Ray ray = camera->ScreenPointToRay(Vec2(screen.x, screen.y));
    const float distance = glm::distance(ray.origin, at);
    RaycastHit hit;
    // A hit hides the point only when it lies more than kAllowance in front of it: at distance 30
    // a hit at 29.8 still counts as seen, one at 29.5 does not.
    return !PhysicsWorld::Of(*scene_).Raycast(ray, distance, sight_, hit) || hit.distance >= distance - kAllowance;
}

bool PlayerView::CanvasPoint(const Vec3& world, Vec2& canvas) const {
    const Camera* camera = scene_ ? Camera::Main(*scene_) : nullptr;
    if (!camera) return false;
    const Vec3 screen = camera->WorldToScreenPoint(world);
    const float w = static_cast<float>(scene_->screenWidth()), h = static_cast<float>(scene_->screenHeight());
    // Stricter than Visible: a point within one pixel of the screen's border is refused too, and
    // `canvas` is then left untouched.
    if (!(screen.z > 0.0f) || screen.x < 1.0f || screen.x >= w - 1.0f || screen.y < 1.0f || screen.y >= h - 1.0f)
        return false;
    // Screen y runs up from the bottom, canvas y down from the top. On a 1280 x 720 screen, (320,
    // 540) becomes (480, 270).
    canvas = Vec2(std::round(screen.x * 1920.0f / w), std::round((h - screen.y) * 1080.0f / h));
    return true;
}

PlayerView::Surface PlayerView::SurfaceAt(const Vec2& canvas, Vec3& point) const {
    const Camera* camera = scene_ ? Camera::Main(*scene_) : nullptr;
    if (!camera) return Surface::Nothing;
    const float w = static_cast<float>(scene_->screenWidth()), h = static_cast<float>(scene_->screenHeight());
    const Vec2 screen(canvas.x * w / 1920.0f, h - canvas.y * h / 1080.0f);
    // The interface is asked first because it lies over the world; `point` is not written in that
    // case.
    if (UiSystem::Of(*scene_).Raycast(screen)) return Surface::Interface;
    RaycastHit hit;
    if (!PhysicsWorld::Of(*scene_).Raycast(camera->ScreenPointToRay(screen), PhysicsWorld::kNoLimit, sight_, hit) ||
        !hit.gameObject)
        return Surface::Nothing;
    point = hit.point;
    const GameObject& o = *hit.gameObject;
    // Tags are tested before the layer, so a roof or water object is told apart even when it sits
    // on the Ground layer.
    if (o.CompareTag("RoofTop")) return Surface::Roof;
    if (o.CompareTag("Water") || o.CompareTag("UI") || o.CompareTag("LevelBorder")) return Surface::Forbidden;
    if (o.layer() == scene_->LayerByName("Ground")) return Surface::Ground;
    return Surface::Forbidden;
}

// Projects the point to a pixel, then casts back through that pixel to see what is really there.
// Heights are not compared; the wanted surface kind separates a roof from the street. Both outputs
// may already be written when this returns false.
bool PlayerView::Tappable(const Vec3& world, Surface wanted, Vec2& canvas, Vec3& reached) const {
    if (!CanvasPoint(world, canvas)) return false;
    if (SurfaceAt(canvas, reached) != wanted) return false;
    return Flat(reached, world) < 1.5f;
}

bool PlayerView::CursorLands(const Vec2& canvas, const Vec3& point) const {
    const Camera* camera = scene_ ? Camera::Main(*scene_) : nullptr;
    if (!camera) return false;
    const float w = static_cast<float>(scene_->screenWidth()), h = static_cast<float>(scene_->screenHeight());
    const Vec2 screen(canvas.x * w / 1920.0f, h - canvas.y * h / 1080.0f);
    RaycastHit hit;
    // No sight mask is passed, unlike in SurfaceAt, so objects outside the city's layers can stop
    // this ray as well.
    if (!PhysicsWorld::Of(*scene_).Raycast(camera->ScreenPointToRay(screen), hit)) return false;
    return Flat(hit.point, point) < 1.0f && std::abs(hit.point.y - point.y) < 0.5f;
}

Vec3 PlayerView::cameraPosition() const {
    const Camera* camera = scene_ ? Camera::Main(*scene_) : nullptr;
    return camera ? camera->gameObject().position() : Vec3(0.0f);
}

int PlayerView::CiviliansNear(const Vec3& p, float radius) const {
    int n = 0;
    // The comparison adds 1 or 0, and a civilian exactly at `radius` is counted.
    for (const Vec3& c : civilians_) n += Flat(c, p) <= radius;
    return n;
}

int PlayerView::ZombiesNear(const Vec3& p, float radius) const {
    int n = 0;
    for (const Vec3& z : zombies_) n += Flat(z, p) <= radius;
    return n;
}

}  // namespace ls
