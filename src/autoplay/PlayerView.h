#pragma once
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/LayerMask.h"

namespace ls {

class Scene;

// What a player reads off the screen, and nothing more: the civilians and zombies that the main
// camera shows (not hidden behind a building), the helicopter if one is in view, the roster
// buttons' looks, the match panel's numbers and the console's last line. Points are taken from
// the picture the same way: a pixel shows the surface the camera sees there.
class PlayerView {
public:
    // What the camera shows at a pixel.
    enum class Surface { Nothing, Ground, Roof, Forbidden, Interface };

    struct Button {
        bool shown = false;      // on screen at all (the kind is offered)
        bool ready = false;      // it answers a tap
        bool command = false;    // its "CMD" sign is lit: the kind's units can be commanded
        std::string count;       // the remaining number (mines, C4), or empty
    };

    // Looks again at everything; the rest of the class reads what this saw.
    void Look(Scene& scene);

    const std::vector<Vec3>& civilians() const { return civilians_; }
    const std::vector<Vec3>& zombies() const { return zombies_; }
    // The zombie spawners in view (their dark hatches are on the map from the start).
    const std::vector<Vec3>& spawners() const { return spawners_; }
    bool helicopterSeen() const { return helicopterSeen_; }
    const Vec3& helicopter() const { return helicopter_; }

    Button button(const std::string& widgetName) const;
    bool startShown() const { return startShown_; }
    bool endShown() const { return endShown_; }
    bool won() const { return won_; }
    bool paused() const { return paused_; }
    int saved() const { return saved_; }
    int goal() const { return goal_; }
    int zombiesKilled() const { return zombiesKilled_; }
    int civiliansKilled() const { return civiliansKilled_; }
    float timeLeft() const { return timeLeft_; }
    const std::string& consoleLine() const { return consoleLine_; }

    // Where the world point shows on screen, in canvas pixels (1920 x 1080, origin top left), and
    // what the camera sees there; false when it is off screen or behind the camera.
    bool CanvasPoint(const Vec3& world, Vec2& canvas) const;
    // The surface and the world point under a canvas pixel.
    Surface SurfaceAt(const Vec2& canvas, Vec3& point) const;
    // A point of the ground (or a roof) near `world` that a tap would reach: the pixel must show
    // that very point, not something nearer or the interface. False when it is not in view.
    bool Tappable(const Vec3& world, Surface wanted, Vec2& canvas, Vec3& reached) const;

    // A tap at the pixel would put the game's cursor on `point`: nothing else (a unit, a sensing
    // volume) stands in the way of the pointer's ray.
    bool CursorLands(const Vec2& canvas, const Vec3& point) const;
    // The camera's place, to notice that the view has moved.
    Vec3 cameraPosition() const;

    // Civilians and zombies seen within `radius` of a point (over the ground, heights ignored).
    int CiviliansNear(const Vec3& p, float radius) const;
    int ZombiesNear(const Vec3& p, float radius) const;

private:
    bool Visible(const Vec3& world) const;

    Scene* scene_ = nullptr;
    LayerMask sight_;  // what hides things from the eye: the city, not units or sensing volumes
    std::vector<Vec3> civilians_, zombies_, spawners_;
    bool helicopterSeen_ = false;
    Vec3 helicopter_{0.0f};
    bool startShown_ = false, endShown_ = false, won_ = false, paused_ = false;
    int saved_ = 0, goal_ = 0, zombiesKilled_ = 0, civiliansKilled_ = 0;
    float timeLeft_ = 0.0f;
    std::string consoleLine_;
};

}  // namespace ls
