/*
 * Plays a timed script into a scene: each call of Apply turns the events now due into mouse, key,
 * scroll and touch input, or into a method call on a behaviour. It first lets go of what earlier
 * calls pressed, then works on from next_ until an event lies in the future, a tap ends the batch
 * or an event fails. Canvas points are scaled to the screen, while world points go through the
 * main camera and are refused when something covers them. The loop stops at the first event not
 * yet due, so events must be held in order of time.
 */
#include "runtime/engine/ScriptPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"

namespace ls {

// Scales each axis by itself and flips y, since the canvas counts down from the top and the screen
// up from the bottom. On a 1280 x 720 screen, canvas (960, 270) becomes (640, 720 - 180) = (640,
// 540).
Vec2 ScriptPlayer::ToScreen(const Scene& scene, const Vec2& canvas) const {
    const float sx = static_cast<float>(scene.screenWidth()) / 1920.0f;
    const float sy = static_cast<float>(scene.screenHeight()) / 1080.0f;
    return {canvas.x * sx, static_cast<float>(scene.screenHeight()) - canvas.y * sy};
}

namespace {
std::string Where(const ScriptEvent& e) { return "script line " + std::to_string(e.line) + ": "; }

// Takes the narrowest reading that uses up the whole text: "12" is an integer, "12.5" a float, and
// "3000000000" also a float because it does not fit 32 bits. Whatever is left, infinities and the
// empty text included, stays a string.
Value ParseArg(const std::string& s) {
    if (s == "true") return Value(true);
    if (s == "false") return Value(false);
    char* end = nullptr;
    const long long i = std::strtoll(s.c_str(), &end, 10);
    if (*end == '\0' && !s.empty() && i >= INT32_MIN && i <= INT32_MAX) return Value(static_cast<int32_t>(i));
    const double d = std::strtod(s.c_str(), &end);
    if (*end == '\0' && !s.empty() && std::isfinite(d)) return Value(static_cast<float>(d));
    return Value(s);
}

std::string Point(const Vec3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return text;
}
}  // namespace

bool ScriptPlayer::WorldToScreen(Scene& scene, const ScriptEvent& e, Vec2& at, std::string& error) const {
    const std::string where = Where(e) + "expected a world point that the main camera shows, " + Point(e.world);
    const Camera* camera = Camera::Main(scene);
    if (!camera) return error = where + " cannot be seen: the level has no active camera", false;
    const Vec3 screen = camera->WorldToScreenPoint(e.world);
    const float w = static_cast<float>(scene.screenWidth());
    const float h = static_cast<float>(scene.screenHeight());
    // The comparisons are negated so that a NaN coordinate is refused too. The far edges are
    // outside: at width 1280, x = 1279.5 passes and 1280 does not.
    if (!(screen.z > 0.0f) || !(screen.x >= 0.0f && screen.x < w && screen.y >= 0.0f && screen.y < h))
        return error = where + " is off screen", false;
    at = Vec2(screen.x, screen.y);
    if (const GameObject* widget = UiSystem::Of(scene).Raycast(at))
        return error = where + " is under the interface widget \"" + widget->name() + "\"", false;
    // What a press there would hit first: anything nearer than the point itself hides it. The
    // allowance covers a point given a little inside the surface it lies on.
    const Ray ray = camera->ScreenPointToRay(at);
    const float distance = glm::distance(ray.origin, e.world);
    RaycastHit hit;
    // With the point 10 units away, a hit at 9.9 is taken for the point's own surface, while one
    // at 9.5 is nearer than 9.75 and hides it.
    if (PhysicsWorld::Of(scene).Raycast(ray, hit, distance) && hit.distance < distance - kHiddenAllowance) {
        return error = where + " is hidden behind \"" + (hit.gameObject ? hit.gameObject->name() : std::string("?")) + "\"", false;
    }
    return true;
}

// Looks up the class, an active instance, the method and then the argument in turn, so each
// failure has its own message.
bool ScriptPlayer::Call(Scene& scene, const ScriptEvent& e, std::string& error) {
    const size_t dot = e.text.find('.');
    const std::string cls = e.text.substr(0, dot);
    const std::string method = e.text.substr(dot + 1);
    const ClassDescriptor* d = ClassRegistry::Find(cls);
    if (!d) return error = Where(e) + "expected a class name, there is no class \"" + cls + "\"", false;
    Behaviour* b = scene.FindFirst(*d);
    if (!b) return error = Where(e) + "expected an active " + cls + " in the level, there is none", false;
    const NameId m = Names::Intern(method);
    if (!d->FindMethod(m)) return error = Where(e) + "expected a method of " + cls + ", it has no \"" + method + "\"", false;
    // The method is known to exist by now, so a refusal is put down to the argument. An event
    // without one passes an empty Value.
    if (!scene.Call(*b, m, e.hasArg ? ParseArg(e.arg) : Value()))
        return error = Where(e) + "expected an argument that " + cls + "." + method + " takes", false;
    return true;
}

bool ScriptPlayer::Apply(Scene& scene, double runTime, std::string& error) {
    Input& in = scene.input();
    // A tap's release comes before any new event, so a press due in this call starts from a
    // released button. The position is set again so that the button goes up where it went down.
    if (releasePending_) {
        releasePending_ = false;
        in.SetMousePosition(releaseAt_);
        in.ReleaseMouse();
    }
    for (size_t i = 0; i < heldKeys_.size();) {
        // The small tolerance absorbs rounding in the run time: 1.9999999999 already counts as 2.
        // An erased entry pulls the next one into slot i, so i moves on only when nothing was
        // erased.
        if (heldKeys_[i].releaseAt <= runTime + 1e-9) {
            in.ReleaseKey(heldKeys_[i].key);
            heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    const auto& events = script_.events();
    while (next_ < events.size() && events[next_].time <= runTime + 1e-9) {
        // next_ moves on before the event is carried out, so a failed event counts as applied and
        // is not tried again. The reference points into the script's own vector, so nothing may be
        // appended while it is in use.
        const ScriptEvent& e = events[next_++];
        switch (e.verb) {
            case ScriptEvent::Verb::Down:
                in.SetMouseInside(true);  // a scripted pointer is over the window, as a real one in use is
                in.SetMousePosition(ToScreen(scene, e.point));
                in.PressMouse();
                break;
            case ScriptEvent::Verb::Move:
                in.SetMouseInside(true);
                in.SetMousePosition(ToScreen(scene, e.point));
                break;
            case ScriptEvent::Verb::Up:
                in.SetMouseInside(true);
                in.SetMousePosition(ToScreen(scene, e.point));
                in.ReleaseMouse();
                break;
            case ScriptEvent::Verb::DownWorld:
            case ScriptEvent::Verb::UpWorld: {
                Vec2 at;
                // Checked before the input is touched, so a refused event leaves pointer and
                // button as they were.
                if (!WorldToScreen(scene, e, at, error)) return false;
                in.SetMouseInside(true);
                in.SetMousePosition(at);
                if (e.verb == ScriptEvent::Verb::DownWorld) in.PressMouse();
                else in.ReleaseMouse();
                break;
            }
            case ScriptEvent::Verb::Tap:
            case ScriptEvent::Verb::TapWorld:
            case ScriptEvent::Verb::Click: {
                Vec2 at = ToScreen(scene, e.point);
                if (e.verb == ScriptEvent::Verb::Click) {
                    // The locator already answers in screen pixels and replaces the point set
                    // above. Without a locator every click fails.
                    if (!locator_ || !locator_(scene, e.text, at))
                        return error = Where(e) + "expected the name of an active widget, there is none called \"" + e.text + "\"", false;
                } else if (e.verb == ScriptEvent::Verb::TapWorld) {
                    if (!WorldToScreen(scene, e, at, error)) return false;
                }
                in.SetMouseInside(true);
                in.SetMousePosition(at);
                in.PressMouse();
                releasePending_ = true;
                releaseAt_ = at;
                // Anything else due now waits for the release in the next frame.
                return true;
            }
            case ScriptEvent::Verb::Key: {
                static const std::pair<const char*, Key> kNames[] = {
                    {"Escape", Key::Escape}, {"F3", Key::F3}, {"F4", Key::F4}, {"F11", Key::F11}, {"F12", Key::F12},
                    {"Left", Key::Left},     {"Right", Key::Right}, {"Up", Key::Up}, {"Down", Key::Down},
                    {"W", Key::W},           {"A", Key::A},   {"S", Key::S},   {"D", Key::D},
                    {"Q", Key::Q},           {"E", Key::E}};
                Key key = Key::F12;
                for (const auto& [name, k] : kNames)
                    if (e.text == name) key = k;
                in.PressKey(key);
                // The hold counts from the event's own time, not from the frame that noticed it:
                // due at 2.0 and held 0.5, the key goes up in the first call at 2.5 or later. Even
                // a hold of 0 lasts until the next call, because this call's releases are already
                // done.
                heldKeys_.push_back({key, e.time + static_cast<double>(e.amount)});
                break;
            }
            case ScriptEvent::Verb::Scroll:
                in.AddScroll(e.amount);
                break;
            case ScriptEvent::Verb::Touch: {
                in.SetTouchSupported(true);
                Touch t;
                t.fingerId = e.touchId;
                t.phase = e.phase;
                t.position = ToScreen(scene, e.point);
                in.UpdateTouch(t);
                break;
            }
            case ScriptEvent::Verb::Call:
                if (!Call(scene, e, error)) return false;
                break;
        }
    }
    return true;
}

}  // namespace ls
