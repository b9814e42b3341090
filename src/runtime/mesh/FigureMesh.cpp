#include "runtime/mesh/FigureMesh.h"

namespace ls {
namespace {

constexpr Vec3 kSkin{0.87f, 0.70f, 0.56f};
constexpr Vec3 kShoe{0.16f, 0.14f, 0.13f};
constexpr Vec3 kGear{0.20f, 0.22f, 0.18f};

void Limb(Mesh& m, Joint joint, float pivotY, ColorSlot slot, const Vec3& lo, const Vec3& hi) {
    m.paint.joint = joint;
    m.paint.pivotY = pivotY;
    m.paint.slot = slot;
    m.paint.color = Vec3(1.0f);
    m.AddBox(lo, hi);
}

}  // namespace

Mesh FigureMesh::Build(Kind kind) {
    Mesh m;
    const float hip = kHipY, shoulder = kShoulderY;
    // Legs (trousers) with shoes.
    for (int side = -1; side <= 1; side += 2) {
        const float x = 0.11f * static_cast<float>(side);
        const Joint j = side < 0 ? Joint::LeftLeg : Joint::RightLeg;
        Limb(m, j, hip, ColorSlot::Secondary, Vec3(x - 0.09f, 0.08f, -0.1f), Vec3(x + 0.09f, hip + 0.02f, 0.1f));
        m.paint.slot = ColorSlot::Fixed;
        m.paint.color = kShoe;
        m.AddBox(Vec3(x - 0.09f, 0.0f, -0.1f), Vec3(x + 0.09f, 0.08f, 0.16f));
    }
    // Torso and hips.
    m.paint.joint = Joint::None;
    m.paint.pivotY = 0.0f;
    m.paint.slot = ColorSlot::Secondary;
    m.paint.color = Vec3(1.0f);
    m.AddBox(Vec3(-0.22f, hip - 0.05f, -0.13f), Vec3(0.22f, hip + 0.12f, 0.13f));
    m.paint.slot = ColorSlot::Primary;
    m.AddBox(Vec3(-0.24f, hip + 0.12f, -0.14f), Vec3(0.24f, shoulder + 0.06f, 0.14f));
    // Arms (sleeves) with hands.
    for (int side = -1; side <= 1; side += 2) {
        const float x = 0.31f * static_cast<float>(side);
        const Joint j = side < 0 ? Joint::LeftArm : Joint::RightArm;
        Limb(m, j, shoulder, ColorSlot::Primary, Vec3(x - 0.07f, shoulder - 0.52f, -0.08f), Vec3(x + 0.07f, shoulder + 0.05f, 0.08f));
        m.paint.slot = ColorSlot::Fixed;
        m.paint.color = kSkin;
        m.AddBox(Vec3(x - 0.06f, shoulder - 0.64f, -0.06f), Vec3(x + 0.06f, shoulder - 0.52f, 0.06f));
    }
    // Neck and head.
    m.paint.joint = Joint::None;
    m.paint.pivotY = 0.0f;
    m.paint.slot = ColorSlot::Fixed;
    m.paint.color = kSkin;
    m.AddBox(Vec3(-0.06f, shoulder + 0.06f, -0.06f), Vec3(0.06f, shoulder + 0.12f, 0.06f));
    m.AddBox(Vec3(-0.13f, shoulder + 0.12f, -0.13f), Vec3(0.13f, kHeight, 0.14f));

    switch (kind) {
        case Kind::Person:
            break;
        case Kind::Soldier:
            m.paint.color = kGear;
            m.AddBox(Vec3(-0.16f, kHeight - 0.12f, -0.16f), Vec3(0.16f, kHeight + 0.06f, 0.17f));
            // The rifle rides with the right arm, pointing forward.
            m.paint.joint = Joint::RightArm;
            m.paint.pivotY = shoulder;
            m.AddBox(Vec3(0.34f, shoulder - 0.5f, -0.05f), Vec3(0.40f, shoulder - 0.42f, 0.62f));
            break;
        case Kind::Hazard:
            m.paint.slot = ColorSlot::Primary;
            m.paint.color = Vec3(0.9f);
            m.AddBox(Vec3(-0.16f, kHeight - 0.16f, -0.16f), Vec3(0.16f, kHeight + 0.04f, 0.1f));
            m.paint.slot = ColorSlot::Fixed;
            m.paint.color = kGear;
            m.AddBox(Vec3(-0.14f, hip + 0.2f, -0.34f), Vec3(0.14f, shoulder, -0.14f));
            break;
    }
    return m;
}

}  // namespace ls
