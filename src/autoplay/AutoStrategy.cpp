/*
 * Decides the automatic player's moves from what a PlayerView shows. Decide is the entry: it reads
 * the outcome of the last placement, zooms out, surveys the screen into spots_ once, lets Setup
 * place units until it presses Start, and then hands each look to Running. Both pick their places
 * with FreeSpot, and placements go through Place, which leaves one pending outcome for ReadOutcome
 * to settle on the next look. That is why a look yields at most one placement. The habits chosen
 * in Create switch the parts of Setup and Running on and off.
 */
#include "autoplay/AutoStrategy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ls {

namespace {

using Surface = PlayerView::Surface;

// The survey's grid on the canvas, and the band at the bottom and top that the interface covers.
constexpr float kGrid = 24.0f;
// How far the helicopter calls civilians; a player learns it from the ring it draws.
constexpr float kZoneReach = 30.0f;
// A waiting helicopter that nobody has come to for this long has all it will get.
constexpr double kBoardingLull = 6.0;

// Distance in plan, height ignored, so a roof spot and a ground target compare by their x and z
// alone.
float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::string At(const Vec3& p) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.z));
    return text;
}

// Goes at most `distance` from `from` and never past `to`, keeping the height of `from`. From (0,
// 0) to (3, 4) the length is 5: a distance of 2 gives (1.2, 1.6), a distance of 10 stops at (3,
// 4). Points that nearly coincide return early, which avoids dividing by zero.
Vec3 Toward(const Vec3& from, const Vec3& to, float distance) {
    Vec3 d(to.x - from.x, 0.0f, to.z - from.z);
    const float len = std::hypot(d.x, d.z);
    if (len < 1e-3f) return from;
    return from + d * (std::min(distance, len) / len);
}

// The kind's name as the console writes it after "placed unit ".
std::string KindOf(const std::string& button) { return button.substr(std::string("Button").size()); }

}  // namespace

// The habits add up from one test to the next, so the order of the tests decides what each name
// gets: a name tested further down has all the habits switched on above it.
std::unique_ptr<AutoStrategy> AutoStrategy::Create(const std::string& name) {
    Habits h;
    if (name == "none") return std::make_unique<AutoStrategy>(name, h);
    h.helicopter = true;
    if (name == "evacuate") return std::make_unique<AutoStrategy>(name, h);
    h.troops = h.explosives = true;
    if (name == "defend") return std::make_unique<AutoStrategy>(name, h);
    h.support = h.orders = true;
    if (name == "sensible") return std::make_unique<AutoStrategy>(name, h);
    return nullptr;
}

std::string AutoStrategy::Names() { return "none, sensible, evacuate, defend"; }

// Samples the middle of each grid cell: x runs 12, 36, ... 1908 and y runs 12, 36, ... 1068, so 80
// by 45 points. Each canvas point is paired with the world point seen there, which holds only for
// the camera as it stands now. Clearing spots_ would leave awaitingSpot_ dangling, so this must
// not run while an outcome is pending.
void AutoStrategy::Survey(const PlayerView& view) {
    spots_.clear();
    for (float y = kGrid / 2; y < 1080.0f; y += kGrid) {
        for (float x = kGrid / 2; x < 1920.0f; x += kGrid) {
            Spot s;
            s.canvas = Vec2(x, y);
            s.surface = view.SurfaceAt(s.canvas, s.point);
            if (s.surface == Surface::Ground || s.surface == Surface::Roof) spots_.push_back(s);
        }
    }
    surveyed_ = true;
}

// Returns the position of a real civilian, not an average, so it can't fall in an empty gap
// between two crowds. On a tie the first one wins. With nobody in view it falls back to the middle
// entry of the survey, which must therefore have run before.
Vec3 AutoStrategy::Heart(const PlayerView& view) const {
    const auto& people = view.civilians();
    if (people.empty()) return spots_.empty() ? Vec3(0.0f) : spots_[spots_.size() / 2].point;
    size_t best = 0;
    int bestCount = -1;
    for (size_t i = 0; i < people.size(); ++i) {
        const int n = view.CiviliansNear(people[i], 20.0f);
        if (n > bestCount) bestCount = n, best = i;
    }
    return people[best];
}

// Returns the usable spot nearest to `target`, as a pointer into spots_. Zombies have to be 2
// units further off than civilians, and `minFromOwn` is measured to all placed units of whatever
// kind; at 0 it excludes nothing.
AutoStrategy::Spot* AutoStrategy::FreeSpot(const PlayerView& view, const Vec3& target, Surface surface, float clearance,
                                           float minFromOwn, float maxDistance) {
    Spot* best = nullptr;
    float bestDistance = maxDistance;
    for (Spot& s : spots_) {
        if (s.refused || s.surface != surface) continue;
        const float d = Flat(s.point, target);
        // bestDistance starts at maxDistance, so this one test enforces both the range and the
        // best so far; a spot exactly at the limit is out.
        if (d >= bestDistance) continue;
        if (view.CiviliansNear(s.point, clearance) > 0 || view.ZombiesNear(s.point, clearance + 2.0f) > 0) continue;
        bool crowded = false;
        for (const Placement& p : placed_) crowded = crowded || Flat(p.point, s.point) < minFromOwn;
        // The cursor test comes last, so it runs only for spots that would otherwise become the
        // new best.
        if (crowded || !view.CursorLands(s.canvas, s.point)) continue;
        best = &s;
        bestDistance = d;
    }
    return best;
}

// The click on the button has to come before the tap that puts the unit down. `spot` must be an
// element of spots_, because its address is kept until the next look. The unit enters placed_ only
// once ReadOutcome sees it confirmed.
bool AutoStrategy::Place(const std::string& button, Spot& spot, const std::string& note, std::vector<PlayerAction>& moves) {
    moves.push_back(PlayerAction::Click(button));
    moves.push_back(PlayerAction::Tap(spot.canvas, note + " " + KindOf(button) + " at " + At(spot.point)));
    awaiting_ = true;
    awaitingKind_ = button;
    awaitingSpot_ = &spot;
    return true;
}

void AutoStrategy::ReadOutcome(const PlayerView& view) {
    if (!awaiting_) return;
    awaiting_ = false;
    const std::string& line = view.consoleLine();
    // For "ButtonSoldier" the line has to read exactly "placed unit Soldier"; any other text
    // counts as a refusal.
    if (line == "placed unit " + KindOf(awaitingKind_)) {
        placed_.push_back({awaitingKind_, awaitingSpot_->point});
        // One unit a spot: the next of its kind goes elsewhere.
        awaitingSpot_->refused = true;
    } else if (awaitingSpot_) {
        awaitingSpot_->refused = true;
    }
    awaitingSpot_ = nullptr;
}

// Counts the zombies round each zombie and keeps the highest count, so the middle is a zombie's
// own position. Zombies with civilians within `civilianClear` are passed over, and so are those
// near a visible helicopter, with 5 units more: a clearance of 12 keeps 17 from it. On a result of
// 0 `middle` is left untouched.
int AutoStrategy::ZombieGroup(const PlayerView& view, float radius, float civilianClear, Vec3& middle) const {
    int best = 0;
    for (const Vec3& z : view.zombies()) {
        const int n = view.ZombiesNear(z, radius);
        if (n <= best || view.CiviliansNear(z, civilianClear) > 0) continue;
        if (view.helicopterSeen() && Flat(z, view.helicopter()) < civilianClear + 5.0f) continue;
        best = n;
        middle = z;
    }
    return best;
}

// Places at most one unit per call; setupStep_ and setupTries_ carry the position in the table
// over to the next look. A strategy with neither troops nor explosives runs through the whole
// table at once and presses Start in its first call.
void AutoStrategy::Setup(const PlayerView& view, std::vector<PlayerAction>& moves) {
    // Where the zombies will come from: the spawners in view, nearest first.
    std::vector<Vec3> threats = view.spawners();
    std::sort(threats.begin(), threats.end(),
              [&](const Vec3& a, const Vec3& b) { return Flat(a, heart_) < Flat(b, heart_); });
    // Indexes past the end wrap round: with two spawners, 0, 1, 2 give the first, the second and
    // the first again. With none in view, the directions are a third of a turn apart, 30 units
    // from the heart.
    auto threat = [&](int i) {
        if (threats.empty()) {
            const float angle = 2.0944f * static_cast<float>(i);
            return heart_ + Vec3(std::cos(angle), 0.0f, std::sin(angle)) * 30.0f;
        }
        return threats[static_cast<size_t>(i) % threats.size()];
    };
    struct Step {
        const char* button;
        bool on;
    };
    const Step steps[] = {{"ButtonSoldier", habits_.troops}, {"ButtonHummer", habits_.troops},
                          {"ButtonSnipers", habits_.troops}, {"ButtonMines", habits_.explosives},
                          {"ButtonC4", habits_.explosives}};
    constexpr int kSteps = static_cast<int>(sizeof steps / sizeof steps[0]);
    while (setupStep_ < kSteps) {
        const Step& step = steps[setupStep_];
        const PlayerView::Button b = view.button(step.button);
        // A kind is finished when its habit is off, its button is hidden or not ready, or eight
        // tries are used up. Without that limit, refusals could hold up the start for as long as
        // spots remain.
        if (!step.on || !b.shown || !b.ready || setupTries_ >= 8) {
            ++setupStep_;
            setupTries_ = 0;
            continue;
        }
        // Only confirmed units count, so a refused try aims at the same threat again but takes
        // another spot, while a success moves soldiers, mines and charges on to the next threat.
        const int n = static_cast<int>(std::count_if(placed_.begin(), placed_.end(),
                                                     [&](const Placement& p) { return p.kind == step.button; }));
        ++setupTries_;
        Spot* spot = nullptr;
        const std::string kind = step.button;
        // Troops are measured out from the heart towards a threat, explosives back from the threat
        // towards the heart. The vehicle always faces the nearest threat.
        if (kind == "ButtonSoldier") spot = FreeSpot(view, Toward(heart_, threat(n), 7.0f), Surface::Ground, 1.6f, 3.0f, 25.0f);
        else if (kind == "ButtonHummer") spot = FreeSpot(view, Toward(heart_, threat(0), 11.0f), Surface::Ground, 3.5f, 4.0f, 30.0f);
        else if (kind == "ButtonSnipers") spot = FreeSpot(view, heart_, Surface::Roof, 1.2f, 6.0f, 40.0f);
        // Blasts kill civilians too: explosives go where none stand.
        else if (kind == "ButtonMines") spot = FreeSpot(view, Toward(threat(n), heart_, 8.0f), Surface::Ground, 9.0f, 4.0f, 20.0f);
        else spot = FreeSpot(view, Toward(threat(n), heart_, 5.0f), Surface::Ground, 9.0f, 4.0f, 20.0f);
        // The lack of a spot ends this kind at once, without using up its remaining tries.
        if (!spot) {
            ++setupStep_;
            setupTries_ = 0;
            continue;
        }
        Place(kind, *spot, "placed", moves);
        return;
    }
    moves.push_back(PlayerAction::Click("StartButton", "pressed Start"));
    started_ = true;
}

// Goes through the habits in order of priority and returns after the first one that acts, so a
// later habit gets its turn only when the earlier ones have nothing to do.
void AutoStrategy::Running(const PlayerView& view, double time, std::vector<PlayerAction>& moves) {
    if (view.endShown()) return;
    // The helicopter.
    if (habits_.helicopter) {
        const PlayerView::Button heli = view.button("ButtonHelicopter");
        if (heli.command) {
            // A negative heliWaitSince_ marks the first look of a wait; the count of -1 then makes
            // the next test start the boarding clock.
            if (heliWaitSince_ < 0.0) {
                heliWaitSince_ = heliLastBoarding_ = time;
                heliNearLast_ = -1;
            }
            const Vec3 at = view.helicopterSeen() ? view.helicopter() : heart_;
            const int near = view.CiviliansNear(at, kZoneReach);
            // A change in the count either way restarts the clock. If it last changed at 40 s, the
            // lull holds once the time is past 46 s.
            if (heliNearLast_ < 0 || near != heliNearLast_) heliLastBoarding_ = time;
            heliNearLast_ = near;
            // Zombies coming are no reason to send it: one at the door makes it leave by itself,
            // and sending it earlier only leaves behind the civilians still on their way.
            const bool lull = time - heliLastBoarding_ > kBoardingLull;
            // A time left of zero does not count as late.
            const bool late = view.timeLeft() > 0.0f && view.timeLeft() < 8.0f;
            if (!heliSent_ && (lull || near == 0 || late)) {
                moves.push_back(PlayerAction::Click("ButtonHelicopter", late ? "sent the helicopter (time is short)"
                                                                        : "sent the helicopter away"));
                heliSent_ = true;
                return;
            }
        } else {
            // Clears the wait so that the next helicopter gets its own clock and can be sent off
            // again.
            heliWaitSince_ = -1.0;
            heliSent_ = false;
        }
        if (heli.ready && !heli.command && !view.helicopterSeen()) {
            // The spot that most civilians can reach and fewest zombies: scored at each civilian.
            Vec3 best = heart_;
            // -1000 stands for nothing scored yet, which is what allows the second pass; with no
            // civilians in view the heart stays the target.
            int bestScore = -1000;
            // Among the troops (they stand round the heart) it is guarded while it waits, so the
            // civilians there come first.
            for (int pass = 0; pass < 2 && bestScore == -1000; ++pass) {
                for (const Vec3& c : view.civilians()) {
                    if (pass == 0 && habits_.troops && Flat(c, heart_) > 18.0f) continue;
                    // One zombie outweighs three civilians: ten civilians with two zombies score
                    // 4, five with none score 5 and win. Civilians count within 21 units, zombies
                    // within the full 30.
                    const int score = view.CiviliansNear(c, kZoneReach * 0.7f) - 3 * view.ZombiesNear(c, kZoneReach);
                    if (score > bestScore) bestScore = score, best = c;
                }
            }
            // Without a fitting spot the code falls through to the other habits, and the next look
            // tries again.
            if (Spot* spot = FreeSpot(view, best, Surface::Ground, 4.0f, 3.5f, 25.0f)) {
                Place("ButtonHelicopter", *spot, "called in the", moves);
                return;
            }
        }
    }
    // Charges under a zombie group.
    if (habits_.explosives && !c4Fired_ && view.button("ButtonC4").command) {
        // A group at any one charge is enough, and c4Fired_ keeps this to a single detonation per
        // run.
        for (const Placement& p : placed_) {
            if (p.kind != "ButtonC4") continue;
            const int zombies = view.ZombiesNear(p.point, 6.0f);
            if (zombies >= 3 && view.CiviliansNear(p.point, 8.0f) == 0) {
                moves.push_back(PlayerAction::Click("ButtonC4", "detonated the charges (" + std::to_string(zombies) +
                                                                    " zombies at " + At(p.point) + ")"));
                c4Fired_ = true;
                return;
            }
        }
    }
    // Fire support on the densest group away from people.
    if (habits_.support && time - lastSupportTry_ > 1.0) {
        // Set before the search, so a search that finds nothing also waits over a second before
        // the next one.
        lastSupportTry_ = time;
        for (const char* kind : {"ButtonArtillery", "ButtonAirStrike"}) {
            const PlayerView::Button b = view.button(kind);
            if (!b.ready) continue;
            Vec3 middle;
            // The group does not depend on the kind, so the second kind would fail as well. The
            // hazard squad below still gets its chance, since it asks for only 6 units clear of
            // civilians instead of 12.
            if (ZombieGroup(view, 8.0f, 12.0f, middle) < 4) break;
            Spot* spot = FreeSpot(view, middle, Surface::Ground, 0.0f, 0.0f, 6.0f);
            if (!spot) spot = FreeSpot(view, middle, Surface::Roof, 0.0f, 0.0f, 6.0f);
            if (spot) {
                Place(kind, *spot, "called", moves);
                return;
            }
        }
        const PlayerView::Button hazards = view.button("ButtonHazards");
        Vec3 middle;
        if (hazards.ready && ZombieGroup(view, 8.0f, 6.0f, middle) >= 4) {
            // Aims 9 units from the group on the heart's side, so the squad arrives between the
            // zombies and the crowd.
            if (Spot* spot = FreeSpot(view, Toward(middle, heart_, 9.0f), Surface::Ground, 2.5f, 0.0f, 8.0f)) {
                Place("ButtonHazards", *spot, "sent in the", moves);
                return;
            }
        }
    }
    // Orders: soldiers and the vehicle between the nearest zombies and the civilians.
    if (habits_.orders && time - lastOrders_ > 20.0 && !view.zombies().empty()) {
        // A helicopter in view takes over from the heart as the place to protect.
        const Vec3 guard = view.helicopterSeen() ? view.helicopter() : heart_;
        const Vec3* nearest = nullptr;
        for (const Vec3& z : view.zombies())
            if (!nearest || Flat(z, guard) < Flat(*nearest, guard)) nearest = &z;
        if (nearest && Flat(*nearest, guard) < 45.0f) {
            // The 20 seconds start as soon as a zombie is within 45 units, even if no spot for an
            // order turns up.
            lastOrders_ = time;
            const Vec3 post = Toward(guard, *nearest, 8.0f);
            if (view.button("ButtonSoldier").command) {
                if (Spot* spot = FreeSpot(view, post, Surface::Ground, 1.0f, 0.0f, 8.0f)) {
                    // Orders bypass Place: no unit is added, so there is no outcome to await and
                    // the spot stays usable.
                    moves.push_back(PlayerAction::Click("ButtonSoldier"));
                    moves.push_back(PlayerAction::Tap(spot->canvas, "ordered the soldiers to " + At(spot->point)));
                    return;
                }
            }
            if (view.button("ButtonHummer").command) {
                if (Spot* spot = FreeSpot(view, Toward(guard, *nearest, 14.0f), Surface::Ground, 2.0f, 0.0f, 10.0f)) {
                    moves.push_back(PlayerAction::Click("ButtonHummer"));
                    moves.push_back(PlayerAction::Tap(spot->canvas, "ordered the vehicle to " + At(spot->point)));
                    return;
                }
            }
        }
    }
}

void AutoStrategy::Decide(const PlayerView& view, double time, std::vector<PlayerAction>& moves) {
    if (view.paused()) {
        moves.push_back(PlayerAction::Click("ResumeButton", "resumed"));
        return;
    }
    // Has to run before Setup and Running: both rely on placed_ and the refused marks, and a new
    // Place would overwrite the pending outcome.
    ReadOutcome(view);
    if (!zoomed_) {
        // The widest view shows the most of the city: fewer civilians out of sight.
        for (int i = 0; i < 4; ++i) moves.push_back(PlayerAction::Scroll(-10.0f, i == 0 ? "zoomed out" : ""));
        zoomed_ = true;
        // The survey waits for the next look, after the scrolls have gone out, because its spots
        // are tied to the camera's view.
        return;
    }
    if (!surveyed_) Survey(view);
    if (!started_) {
        // The city is built in the level's first frame; the civilians stand still until the start.
        if (!view.startShown()) return;
        // The heart is taken once, before the first placement, and kept for the rest of the run,
        // so all units gather round the same point.
        if (startAt_ < 0.0) {
            startAt_ = time;
            heart_ = Heart(view);
        }
        Setup(view, moves);
        return;
    }
    // Start has been clicked but its button is still on screen, so the match is not under way yet.
    if (view.startShown()) return;
    Running(view, time, moves);
}

}  // namespace ls
