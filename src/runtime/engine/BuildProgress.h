#pragma once
#include <functional>
#include <string>

#include "runtime/scene/SceneSystem.h"

namespace ls {

class Scene;

// How far the build of a level has come, for a loading screen or a progress line. A level's
// generation takes its time inside one frame (a 100 x 100 city about a second, the largest
// ones far longer), so the builders report their progress here as they go, and whoever
// listens (the window's loading screen, the headless runner's printer) shows it from inside the
// build. Reporting only ever reads the builders' counters: the build itself, and so a seeded
// match, is the same with or without a listener.
//
// Progress only moves forward: a report below what was already reported is ignored. The
// listener hears the start (0), every whole percent reached, and the end (1).
class BuildProgress : public SceneSystem {
public:
    using Listener = std::function<void(const std::string& what, float fraction)>;

    // The scene's progress, added on first use.
    static BuildProgress& Of(Scene& scene);

    void SetListener(Listener listener) { listener_ = std::move(listener); }

    // A build starts: `what` names it for the listener ("level 1").
    void Begin(const std::string& what);
    // The whole build's fraction done, 0..1 (clamped).
    void Report(float fraction);
    // The build is done: reports 1.
    void End();

    bool building() const { return building_; }
    float fraction() const { return fraction_; }
    const std::string& what() const { return what_; }

    // Begin and End around a scope, End even when the build throws (bad level data).
    class Scope {
    public:
        Scope(BuildProgress& progress, const std::string& what) : progress_(progress) { progress_.Begin(what); }
        ~Scope() { progress_.End(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BuildProgress& progress_;
    };

private:
    Listener listener_;
    std::string what_;
    float fraction_ = 0.0f;
    int percent_ = -1;  // last whole percent told to the listener
    bool building_ = false;
};

}  // namespace ls
