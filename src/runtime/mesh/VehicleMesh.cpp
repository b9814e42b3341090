#include "runtime/mesh/VehicleMesh.h"

#include <cmath>

namespace ls {
namespace {

constexpr Vec3 kSlit{0.08f, 0.09f, 0.1f};
constexpr Vec3 kTyre{0.1f, 0.1f, 0.1f};
constexpr Vec3 kHub{0.35f, 0.36f, 0.33f};

void Paint(Mesh& m, ColorSlot slot, const Vec3& color = Vec3(1.0f)) {
    m.paint.slot = slot;
    m.paint.color = color;
    m.paint.joint = Joint::None;
    m.paint.pivotY = 0.0f;
}

}  // namespace

Mesh VehicleMesh::Hull() {
    Mesh m;
    const float hw = kWidth * 0.5f, hl = kLength * 0.5f;
    const float belly = 0.45f, deck = 1.3f;
    // The lower hull: a box whose front rises as a sloped plate to the deck.
    Paint(m, ColorSlot::Primary);
    const float noseBottom = hl, noseTop = hl - 0.7f;
    const Vec3 bl(-hw, belly, -hl), br(hw, belly, -hl), fl(-hw, belly, noseBottom), fr(hw, belly, noseBottom);
    const Vec3 tbl(-hw, deck, -hl), tbr(hw, deck, -hl), tfl(-hw, deck, noseTop), tfr(hw, deck, noseTop);
    const Vec3 mfl(-hw, belly + 0.35f, noseBottom), mfr(hw, belly + 0.35f, noseBottom);
    m.AddQuad(tbl, tfl, tfr, tbr);       // deck
    m.AddQuad(mfl, fl, fr, mfr);         // front bumper face
    m.AddQuad(tfl, mfl, mfr, tfr);       // sloped plate
    m.AddQuad(br, bl, tbl, tbr);         // back
    m.AddQuad(bl, fl, mfl, tfl);         // left side, lower front part
    m.AddTriangle(bl, tfl, tbl);
    m.AddQuad(fr, br, tbr, tfr);         // right side
    m.AddTriangle(fr, tfr, mfr);
    m.AddQuad(fl, bl, br, fr);           // belly
    // Trim: a rubbing strip along both sides and a bumper bar.
    Paint(m, ColorSlot::Secondary);
    m.AddBox(Vec3(-hw - 0.04f, 0.75f, -hl + 0.1f), Vec3(-hw, 0.85f, hl - 0.2f));
    m.AddBox(Vec3(hw, 0.75f, -hl + 0.1f), Vec3(hw + 0.04f, 0.85f, hl - 0.2f));
    m.AddBox(Vec3(-hw + 0.1f, belly, hl), Vec3(hw - 0.1f, belly + 0.18f, hl + 0.12f));
    // The raised crew compartment with its slits.
    Paint(m, ColorSlot::Primary);
    m.AddBox(Vec3(-hw + 0.15f, deck, -hl + 0.3f), Vec3(hw - 0.15f, deck + 0.45f, noseTop - 0.15f), false);
    Paint(m, ColorSlot::Fixed, kSlit);
    const float slitY = deck + 0.22f;
    m.AddBox(Vec3(-hw + 0.4f, slitY, noseTop - 0.16f), Vec3(hw - 0.4f, slitY + 0.1f, noseTop - 0.12f));
    m.AddBox(Vec3(-hw + 0.13f, slitY, -0.6f), Vec3(-hw + 0.15f, slitY + 0.1f, 0.6f));
    m.AddBox(Vec3(hw - 0.15f, slitY, -0.6f), Vec3(hw - 0.13f, slitY + 0.1f, 0.6f));
    // The roof hatch ring with its open lid and a mounted gun.
    Paint(m, ColorSlot::Secondary);
    const float roof = deck + 0.45f;
    m.AddBox(Vec3(-0.4f, roof, -0.5f), Vec3(0.4f, roof + 0.12f, 0.3f));
    m.AddBox(Vec3(-0.38f, roof + 0.12f, -0.58f), Vec3(0.38f, roof + 0.62f, -0.5f));
    Paint(m, ColorSlot::Fixed, kSlit);
    m.AddBox(Vec3(-0.04f, roof + 0.2f, 0.1f), Vec3(0.04f, roof + 0.28f, 1.0f));
    // Wheel arches.
    Paint(m, ColorSlot::Secondary);
    for (float z : {-1.35f, 1.25f})
        for (float side : {-1.0f, 1.0f})
            m.AddBox(Vec3(side < 0 ? -hw - 0.06f : hw - 0.02f, 1.0f, z - 0.55f), Vec3(side < 0 ? -hw + 0.02f : hw + 0.06f, 1.08f, z + 0.55f));
    return m;
}

Mesh VehicleMesh::Wheel(int segments) {
    Mesh m;
    const float r = kWheelRadius, half = 0.17f;
    const float step = 2.0f * math::kPi / static_cast<float>(segments);
    auto at = [&](float x, float radius, int i) {
        const float a = step * static_cast<float>(i);
        return Vec3(x, radius * std::sin(a), radius * std::cos(a));
    };
    for (int i = 0; i < segments; ++i) {
        // Tread blocks alternate in shade, so a turning wheel reads as turning.
        Paint(m, ColorSlot::Fixed, i % 2 == 0 ? kTyre : kTyre * 1.8f);
        m.AddQuad(at(-half, r, i), at(-half, r, i + 1), at(half, r, i + 1), at(half, r, i));
        Paint(m, ColorSlot::Fixed, kTyre);
        m.AddTriangle(Vec3(half, 0, 0), at(half, r, i + 1), at(half, r, i));
        m.AddTriangle(Vec3(-half, 0, 0), at(-half, r, i), at(-half, r, i + 1));
    }
    // Hubs on both faces, with a spoke bar that shows the turning.
    Paint(m, ColorSlot::Fixed, kHub);
    for (float x : {-half - 0.02f, half}) {
        m.AddBox(Vec3(x, -0.2f, -0.2f), Vec3(x + 0.02f, 0.2f, 0.2f));
        m.AddBox(Vec3(x + (x < 0 ? -0.02f : 0.02f), -0.06f, -0.32f), Vec3(x + (x < 0 ? 0.0f : 0.04f), 0.06f, 0.32f));
    }
    return m;
}

}  // namespace ls
