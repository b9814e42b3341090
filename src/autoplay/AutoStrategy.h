#pragma once
#include <memory>
#include <string>
#include <vector>

#include "autoplay/PlayerAction.h"
#include "autoplay/PlayerView.h"

namespace ls {

// How the autoplay player plays, chosen by name. Every strategy presses Start; what else it does
// is a set of habits, each one a thing a person does with the roster:
//   troops      soldiers, snipers on roofs and the vehicle around the crowd of civilians
//   explosives  mines and C4 charges out towards the zombie spawners; the charges go off when a
//               group of zombies stands on them
//   helicopter  the helicopter on a clear spot among the civilians, sent away once nobody is left
//               coming to it (or a zombie is close, or time is short)
//   support     air strikes, artillery and the hazard squad on zombie groups away from civilians
//   orders      waypoints: soldiers and the vehicle between the nearest horde and the civilians
// "none" has no habit, "sensible" all of them, "evacuate" only the helicopter, "defend" troops,
// explosives and the helicopter without support or orders.
class AutoStrategy {
public:
    struct Habits {
        bool troops = false, explosives = false, helicopter = false, support = false, orders = false;
    };

    // Null for a name that is not a strategy.
    static std::unique_ptr<AutoStrategy> Create(const std::string& name);
    // The names, comma separated, for messages and help.
    static std::string Names();

    AutoStrategy(std::string name, Habits habits) : name_(std::move(name)), habits_(habits) {}
    const std::string& name() const { return name_; }

    // The moves to make now, after a look at the screen (none is a fine answer). `time` is the
    // run's own time in seconds. The last move's outcome shows in the console line of the next
    // look, so a refused placement is tried elsewhere.
    void Decide(const PlayerView& view, double time, std::vector<PlayerAction>& moves);

private:
    struct Placement {
        std::string kind;    // the roster button
        Vec3 point{0.0f};    // where it was put
    };
    // A surveyed point of the screen: what the camera shows at one pixel of a coarse grid.
    struct Spot {
        Vec2 canvas{0.0f};
        Vec3 point{0.0f};
        PlayerView::Surface surface = PlayerView::Surface::Nothing;
        bool refused = false;  // a placement there was refused once: not again
    };

    void Survey(const PlayerView& view);
    void Setup(const PlayerView& view, std::vector<PlayerAction>& moves);
    void Running(const PlayerView& view, double time, std::vector<PlayerAction>& moves);
    void ReadOutcome(const PlayerView& view);
    // The civilians' middle: the civilian with most others within reach.
    Vec3 Heart(const PlayerView& view) const;
    // The best free spot for a kind: near `target` (distance weighs `nearWeight`), away from
    // people by `clearance`, on the wanted surface; null when there is none.
    Spot* FreeSpot(const PlayerView& view, const Vec3& target, PlayerView::Surface surface, float clearance,
                   float minFromOwn, float maxDistance);
    bool Place(const std::string& button, Spot& spot, const std::string& note, std::vector<PlayerAction>& moves);
    // The densest zombie group in view away from civilians: its middle and its size.
    int ZombieGroup(const PlayerView& view, float radius, float civilianClear, Vec3& middle) const;

    std::string name_;
    Habits habits_;
    bool zoomed_ = false;
    bool surveyed_ = false;
    std::vector<Spot> spots_;
    std::vector<Placement> placed_;
    Vec3 heart_{0.0f};
    bool started_ = false;
    double startAt_ = -1.0;
    int setupStep_ = 0;
    int setupTries_ = 0;
    // The move whose outcome the next look tells.
    bool awaiting_ = false;
    std::string awaitingKind_;
    Spot* awaitingSpot_ = nullptr;
    // The helicopter's wait in its zone.
    double heliWaitSince_ = -1.0;
    double heliLastBoarding_ = -1.0;
    int heliNearLast_ = 0;
    bool heliSent_ = false;
    bool c4Fired_ = false;
    double lastOrders_ = -100.0;
    double lastSupportTry_ = -100.0;
};

}  // namespace ls
