#pragma once
#include "runtime/anim/Animator.h"
#include "runtime/scene/Scene.h"

// A figure of the frame benchmark's crowd: walks a circle of its own at walking pace and tells
// its animator how fast, so the renderer draws a walk cycle for every figure, as in a busy
// outbreak. Nothing else in the game knows about it.
class BenchWalker : public ls::Behaviour {
public:
    float speed = 1.6f;   // metres per second
    float radius = 3.0f;  // of the circle
    float angle = 0.0f;   // degrees round it

    void Start() override;
    void Update() override;

    // Adds `count` walkers spread over a square about `centre` (ground level), each a root with
    // an Animator and a child figure mesh with two colour slots.
    static void Populate(ls::Scene& scene, int count, const ls::Vec3& centre, float side);

private:
    ls::Vec3 centre_{0.0f};
    ls::Animator* animator_ = nullptr;
};
