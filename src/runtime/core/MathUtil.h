#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ls {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// World conventions: y is up, the map lies in x-z, +z is forward and +x is right. A positive yaw
// turns +z towards +x. Euler angles (degrees) are applied about z, then x, then y.
namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0.0f, 0.0f, 1.0f};
inline const Vec3 kRight{1.0f, 0.0f, 0.0f};
inline const Vec3 kUp{0.0f, 1.0f, 0.0f};

inline Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

Quat Euler(float xDeg, float yDeg, float zDeg);
inline Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }
// The inverse of Euler: angles in [0, 360) that rebuild the same rotation.
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float deg, const Vec3& axis);

// The rotation whose forward (+z) is `forward` and whose up is as close to `up` as it can be.
// A zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

// Spherical interpolation along the shorter arc; t clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation along the shorter arc; t clamped to [0, 1].
Quat Lerp(const Quat& a, const Quat& b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float Lerp(float a, float b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Angle in degrees between two directions.
float Angle(const Vec3& a, const Vec3& b);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

Vec3 Rotate(const Quat& q, const Vec3& v);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);

}  // namespace math
}  // namespace ls
