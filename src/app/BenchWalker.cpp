/*
 * Drives a crowd of figures round circles and passes each one's speed to its animator. Populate
 * builds the objects and draws their random values; Start then derives the circle's centre from
 * them, and Update advances the angle and places the figure from that centre.
 */
#include "BenchWalker.h"

#include <cmath>

#include "runtime/anim/Animator.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/ClassBuilder.h"

LS_CLASS(BenchWalker) {
    c.Field("speed", &BenchWalker::speed);
    c.Field("radius", &BenchWalker::radius);
    c.Field("angle", &BenchWalker::angle);
}

void BenchWalker::Start() {
    const float a = angle * ls::math::kDeg2Rad;
    // The placed position is a point on the circle, not its centre, so the first Update goes on
    // from there without a jump. With angle 90 and radius 3, the centre lies 3 units towards
    // negative x.
    centre_ = gameObject().position() - ls::Vec3(std::sin(a), 0.0f, std::cos(a)) * radius;
    animator_ = gameObject().GetComponent<ls::Animator>();
}

void BenchWalker::Update() {
    // Speed over radius is radians per second: 1.6 / 3 gives 0.53, about 31 degrees. The floor of
    // 0.1 prevents division by zero.
    const float degreesPerSecond = speed / std::max(radius, 0.1f) * ls::math::kRad2Deg;
    angle = std::fmod(angle + degreesPerSecond * time().deltaTime, 360.0f);
    const float a = angle * ls::math::kDeg2Rad;
    // One move a frame (one moved mark) and the walk parameter by its interned name: the
    // benchmark measures the drawing, not twenty thousand string lookups.
    gameObject().SetPositionAndRotation(centre_ + ls::Vec3(std::sin(a), 0.0f, std::cos(a)) * radius, ls::math::Euler(0.0f, angle + 90.0f, 0.0f));
    static const ls::NameId kVelocity = ls::Names::Intern("Velocity");
    if (animator_) animator_->SetFloat(kVelocity, speed);
}

void BenchWalker::Populate(ls::Scene& scene, int count, const ls::Vec3& centre, float side) {
    static const ls::Vec4 kShirts[] = {{0.85f, 0.78f, 0.62f, 1}, {0.42f, 0.63f, 0.35f, 1}, {0.30f, 0.45f, 0.75f, 1},
                                       {0.75f, 0.32f, 0.28f, 1}};
    for (int i = 0; i < count; ++i) {
        ls::GameObject* root = scene.CreateObject("BenchWalker");
        const ls::Vec3 at = centre + ls::Vec3(scene.random().Range(-0.5f, 0.5f) * side, 0.0f, scene.random().Range(-0.5f, 0.5f) * side);
        root->SetPosition(ls::Vec3(at.x, 0.0f, at.z));
        auto* animator = root->AddComponent<ls::Animator>();
        animator->floats.push_back({"Velocity", 0.0f});
        auto* walker = root->AddComponent<BenchWalker>();
        // Angle and radius must be set before Start runs, as it computes the centre from them.
        walker->angle = scene.random().Range(0.0f, 360.0f);
        walker->radius = scene.random().Range(2.0f, 6.0f);
        walker->speed = scene.random().Range(1.0f, 2.5f);
        ls::GameObject* figure = scene.CreateObject("Figure", root);
        auto* mesh = figure->AddComponent<ls::MeshRenderer>();
        mesh->mesh = "figure";
        mesh->color = kShirts[i % 4];
    }
}
