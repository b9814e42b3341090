#pragma once

namespace ls {

class Scene;

// A runtime facility that takes part in the frame (interface events, physics, navigation,
// animation, audio). The scene calls the phases in the order the systems were added.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // After input, before new behaviours start: interface hit tests and events.
    virtual void InterfacePhase(Scene&) {}
    // Inside each physics step, after the behaviours' physics-step hooks: contacts and triggers.
    virtual void PhysicsStep(Scene&) {}
    // After the frame's routines and delayed calls: agents move, animators and sound advance.
    virtual void LatePhase(Scene&) {}
    // The running level's objects are all gone; a new level is about to be read.
    virtual void LevelUnloaded(Scene&) {}
    // A new level has been read and its objects created.
    virtual void LevelLoaded(Scene&) {}
};

}  // namespace ls
