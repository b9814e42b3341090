/*
 * Assembles each kind of figure from axis-aligned boxes standing on y = 0 and facing +z. The
 * mesh's `paint` is running state: joint, pivot, slot and colour are set before a box is added and
 * carry over to later boxes until changed. Build therefore goes limb by limb, returns to
 * Joint::None for the torso and head, and lets each kind's extras start from the head's paint.
 */
#include "runtime/mesh/FigureMesh.h"

namespace ls {
namespace {

constexpr Vec3 kSkin{0.87f, 0.70f, 0.56f};
constexpr Vec3 kShoe{0.16f, 0.14f, 0.13f};
constexpr Vec3 kGear{0.20f, 0.22f, 0.18f};
// Grey-green: the one skin that no living figure has.
constexpr Vec3 kDeadSkin{0.55f, 0.68f, 0.45f};
constexpr Vec3 kHat{0.45f, 0.36f, 0.22f};

// White leaves the slot's own colour untinted. The joint and pivot stay set afterwards, so a shoe
// or hand added next swings with its limb.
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
        // The leg ends 2 cm above its pivot, inside the hips box that starts 5 cm below it, which
        // keeps the joint covered as the leg swings.
        Limb(m, j, hip, ColorSlot::Secondary, Vec3(x - 0.09f, 0.08f, -0.1f), Vec3(x + 0.09f, hip + 0.02f, 0.1f));
        m.paint.slot = ColorSlot::Fixed;
        m.paint.color = kShoe;
        m.AddBox(Vec3(x - 0.09f, 0.0f, -0.1f), Vec3(x + 0.09f, 0.08f, 0.16f));
    }
    // Torso and hips.
    m.paint.joint = Joint::None;
    // Without this return to an unjointed paint the torso would swing with the right leg.
    m.paint.pivotY = 0.0f;
    m.paint.slot = ColorSlot::Secondary;
    m.paint.color = Vec3(1.0f);
    m.AddBox(Vec3(-0.22f, hip - 0.05f, -0.13f), Vec3(0.22f, hip + 0.12f, 0.13f));
    m.paint.slot = ColorSlot::Primary;
    m.AddBox(Vec3(-0.24f, hip + 0.12f, -0.14f), Vec3(0.24f, shoulder + 0.06f, 0.14f));
    // Arms (sleeves) with hands; a zombie holds them out in front, so the walk swings them up
    // and down instead of back and forth.
    const bool reaching = kind == Kind::Zombie;
    const Vec3 skin = reaching ? kDeadSkin : kSkin;
    for (int side = -1; side <= 1; side += 2) {
        // With a half width of 0.07 the sleeve's inner side lies at 0.24, flush with the shirt.
        const float x = 0.31f * static_cast<float>(side);
        const Joint j = side < 0 ? Joint::LeftArm : Joint::RightArm;
        if (reaching) {
            // The arm lies along +z but keeps the shoulder as its pivot, so turning it about x
            // mostly raises or lowers the hand.
            Limb(m, j, shoulder, ColorSlot::Primary, Vec3(x - 0.07f, shoulder - 0.1f, -0.08f), Vec3(x + 0.07f, shoulder + 0.04f, 0.5f));
            m.paint.slot = ColorSlot::Fixed;
            m.paint.color = skin;
            m.AddBox(Vec3(x - 0.06f, shoulder - 0.09f, 0.5f), Vec3(x + 0.06f, shoulder + 0.03f, 0.64f));
            continue;
        }
        Limb(m, j, shoulder, ColorSlot::Primary, Vec3(x - 0.07f, shoulder - 0.52f, -0.08f), Vec3(x + 0.07f, shoulder + 0.05f, 0.08f));
        m.paint.slot = ColorSlot::Fixed;
        m.paint.color = skin;
        m.AddBox(Vec3(x - 0.06f, shoulder - 0.64f, -0.06f), Vec3(x + 0.06f, shoulder - 0.52f, 0.06f));
    }
    // Neck and head; a zombie's hangs forward.
    const float lean = reaching ? 0.12f : 0.0f;
    const float drop = reaching ? 0.06f : 0.0f;
    m.paint.joint = Joint::None;
    m.paint.pivotY = 0.0f;
    m.paint.slot = ColorSlot::Fixed;
    m.paint.color = skin;
    // Only the neck's lower end takes the drop; its top stays, reaching 6 cm into a zombie's
    // lowered head so that no gap shows.
    m.AddBox(Vec3(-0.06f, shoulder + 0.06f - drop, -0.06f + lean), Vec3(0.06f, shoulder + 0.12f, 0.06f + lean));
    m.AddBox(Vec3(-0.13f, shoulder + 0.12f - drop, -0.13f + lean), Vec3(0.13f, kHeight - drop, 0.14f + lean));

    // The extras inherit the head's paint (no joint, fixed slot), so a case sets only what
    // differs.
    switch (kind) {
        case Kind::Person:
        case Kind::Zombie:
            break;
        case Kind::Sniper:
            m.paint.color = kHat;
            m.AddBox(Vec3(-0.3f, kHeight - 0.05f, -0.28f), Vec3(0.3f, kHeight - 0.01f, 0.32f));
            m.AddBox(Vec3(-0.14f, kHeight - 0.05f, -0.13f), Vec3(0.14f, kHeight + 0.08f, 0.15f));
            // The long rifle is the template's own piece: it turns with the sniper's aim.
            break;
        case Kind::Soldier:
            m.paint.color = kGear;
            // The helmet encloses the top 12 cm of the head with 3 cm to spare on each side.
            m.AddBox(Vec3(-0.16f, kHeight - 0.12f, -0.16f), Vec3(0.16f, kHeight + 0.06f, 0.17f));
            // The rifle rides with the right arm, pointing forward.
            m.paint.joint = Joint::RightArm;
            m.paint.pivotY = shoulder;
            // It shares the arm's joint and pivot, so the two move as one piece, and it lies just
            // above the hand, which starts at shoulder - 0.52.
            m.AddBox(Vec3(0.34f, shoulder - 0.5f, -0.05f), Vec3(0.40f, shoulder - 0.42f, 0.62f));
            break;
        case Kind::Hazard:
            m.paint.slot = ColorSlot::Primary;
            m.paint.color = Vec3(0.9f);
            // The hood takes the figure's primary colour, slightly darkened, and stops at z = 0.1;
            // the head reaches 0.14, so the face stays bare.
            m.AddBox(Vec3(-0.16f, kHeight - 0.16f, -0.16f), Vec3(0.16f, kHeight + 0.04f, 0.1f));
            m.paint.slot = ColorSlot::Fixed;
            m.paint.color = kGear;
            // The pack sits flush against the shirt's back at z = -0.14.
            m.AddBox(Vec3(-0.14f, hip + 0.2f, -0.34f), Vec3(0.14f, shoulder, -0.14f));
            break;
    }
    return m;
}

}  // namespace ls
