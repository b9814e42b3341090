#pragma once
#include <functional>
#include <string>
#include <vector>

#include "runtime/engine/Script.h"

namespace ls {

class Scene;

// Feeds a script's events into the scene's input as the run's time passes.
class ScriptPlayer {
public:
    // Finds the screen position (pixels, y up) of the centre of the named widget.
    using WidgetLocator = std::function<bool(Scene&, const std::string& name, Vec2& screenPx)>;

    explicit ScriptPlayer(Script script) : script_(std::move(script)) {}
    void SetWidgetLocator(WidgetLocator locator) { locator_ = std::move(locator); }
    // Applies every event due by `runTime`. False with one line when an event cannot be carried
    // out (a widget or class that is not there): the run stops, like for any other bad line.
    bool Apply(Scene& scene, double runTime, std::string& error);
    bool finished() const { return next_ >= script_.events().size() && !releasePending_ && heldKeys_.empty(); }
    // Events queued while the run goes on (see Script::Append).
    void Append(const ScriptEvent& e) { script_.Append(e); }
    // How many events have been carried out so far.
    size_t applied() const { return next_; }
    const Script& script() const { return script_; }

private:
    Vec2 ToScreen(const Scene& scene, const Vec2& canvas) const;
    bool Call(Scene& scene, const ScriptEvent& e, std::string& error);
    // Where the main camera shows the event's world point now, in screen pixels (y up); false with
    // one line when it is behind the camera, outside the window, under a widget or behind
    // something that a press there would hit first.
    bool WorldToScreen(Scene& scene, const ScriptEvent& e, Vec2& at, std::string& error) const;

    static constexpr float kHiddenAllowance = 0.25f;

    Script script_;
    WidgetLocator locator_;
    size_t next_ = 0;
    bool releasePending_ = false;  // a tap's release, one frame after its press
    Vec2 releaseAt_{0.0f};
    struct HeldKey {
        Key key;
        double releaseAt;  // run time; the key goes up in the first frame after it
    };
    std::vector<HeldKey> heldKeys_;
};

}  // namespace ls
