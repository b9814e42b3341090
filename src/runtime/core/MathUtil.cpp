/*
 * Converts between Euler angles, quaternions and directions, and moves or blends values step by
 * step. The functions keep no state. Euler multiplies in the order y * x * z and EulerAngles takes
 * exactly that matrix apart, so the two must change together; RotateTowards measures with Angle
 * and moves with Slerp.
 */
#include "runtime/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace ls::math {

Quat AngleAxis(float deg, const Vec3& axis) { return glm::angleAxis(deg * kDeg2Rad, glm::normalize(axis)); }

Quat Euler(float xDeg, float yDeg, float zDeg) {
    const Quat qx = glm::angleAxis(xDeg * kDeg2Rad, kRight);
    const Quat qy = glm::angleAxis(yDeg * kDeg2Rad, kUp);
    const Quat qz = glm::angleAxis(zDeg * kDeg2Rad, kForward);
    return qy * qx * qz;  // z first, then x, then y
}

namespace {
// fmod keeps the sign, so -90 becomes 270. A result within 1e-4 of 360 becomes 0, so rounding
// noise such as -0.00001 does not read as almost a full turn.
float Wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}
}  // namespace

Vec3 EulerAngles(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; element (row 1, col 2) = -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    // Near x = +-90 degrees cos(x) goes to zero, and with it both arguments of each atan2 below.
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into y.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    const float len = glm::length(forwardIn);
    if (len < 1e-6f) return Identity();
    const Vec3 f = forwardIn / len;
    Vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: any right-hand vector will do, take one that is stable.
        r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kRight, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = b;
    // q and -q are the same rotation; a negative dot means b's other sign is nearer, so negating
    // it takes the shorter arc.
    float d = glm::dot(a, b);
    if (d < 0.0f) {
        bb = -b;
        d = -d;
    }
    // Nearly equal rotations make sin(theta) almost zero, so a plain blend replaces the division.
    if (d > 0.9995f) return glm::normalize(Quat(a * (1.0f - t) + bb * t));
    const float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    const float s = std::sin(theta);
    return glm::normalize(Quat(a * (std::sin((1.0f - t) * theta) / s) + bb * (std::sin(t * theta) / s)));
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    const Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(Quat(a * (1.0f - t) + bb * t));
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= maxDelta || dist < 1e-9f) return target;
    return current + d / dist * maxDelta;
}

// The dot is the cosine of half the turn: 0.7071 gives 45, doubled to 90 degrees. fabs treats q
// and -q alike.
float Angle(const Quat& a, const Quat& b) {
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    // With 90 degrees to go and maxDegrees 30, t is 1/3. Equal rotations return early, before the
    // division by zero.
    const float angle = Angle(from, to);
    if (angle < 1e-6f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

}  // namespace ls::math
