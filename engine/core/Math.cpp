/*
 * Vector, quaternion and 4x4 matrix arithmetic in floats, with angles in degrees at the interface
 * and radians inside. Euler and EulerAngles share one rotation order, and LookRotation goes
 * through a rotation matrix; these conventions must change together. Several functions test for
 * near-zero lengths first and return zero or identity instead of dividing.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace fps {

Vector3 Vector3::Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
}

float Vector3::Angle(Vector3 a, Vector3 b) {
    float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (d < 1e-15f) return 0;
    // Rounding can push the cosine slightly past 1, for which acos would return NaN; hence the
    // clamp.
    return std::acos(mathf::Clamp(Dot(a, b) / d, -1, 1)) * kRad2Deg;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    // A quaternion holds half the angle: 90 degrees about Y gives about (0, 0.707, 0, 0.707).
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // The rightmost factor acts first: roll about Z, then pitch about X, then yaw about Y.
    return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) *
           AngleAxis(z, Vector3::Forward());
}

Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return Identity();
    return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    // This short form holds only for a unit quaternion; another length would distort the vector.
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

static float WrapDegrees(float a) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 on the next line.
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 rounds to exactly 360 in a float, which would fall outside
    // [0, 360).
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    Quaternion q = Normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = mathf::Clamp(sinX, -1, 1);
    float ex, ey, ez;
    // True within about a quarter of a degree of straight up or down, where both atan2 calls below
    // would get arguments near zero.
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: the roll folds into the yaw, which the right axis still shows.
        ex = std::copysign(90.0f, sinX);
        Vector3 r = q * Vector3::Right();
        // A pure yaw turns the right axis into (cos, 0, -sin), which is why z is negated.
        ey = std::atan2(-r.z, r.x) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) *
             kRad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) *
             kRad2Deg;
    }
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

// The forward direction is kept exactly; `up` is only a hint, replaced below by the perpendicular
// f x r. A zero forward gives identity.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() < 1e-10f) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-10f) {
        // Forward parallel to up: pick any right axis perpendicular to forward.
        r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3::Right() : Vector3::Forward(), f);
        // For f = (0, 1, 0) the first cross gives (0, 0, 1) and this one (1, 0, 0), so the right
        // axis ends up near the axis picked above.
        r = Vector3::Cross(f, r);
    }
    r = r.Normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component that is large enough, so s stays away from
    // zero. A half turn about Y has trace -1 and m11 = 1, so the third branch runs with s = 4 and
    // y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = mathf::Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal inputs sin(th) approaches zero, so a straight blend, normalized, replaces
    // the division by it.
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value makes q and -q count as equal; the dot product is the cosine of half the
    // angle, hence the doubling.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    return d >= 1.0f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    Matrix4x4 m;
    // Scales, then rotates, then translates: each of the first three columns is a scaled axis
    // after rotation, and the translation goes in elements 12 to 14.
    Vector3 cx = r * Vector3{s.x, 0, 0};
    Vector3 cy = r * Vector3{0, s.y, 0};
    Vector3 cz = r * Vector3{0, 0, s.z};
    m.m[0] = cx.x, m.m[1] = cx.y, m.m[2] = cx.z, m.m[3] = 0;
    m.m[4] = cy.x, m.m[5] = cy.y, m.m[6] = cy.z, m.m[7] = 0;
    m.m[8] = cz.x, m.m[9] = cz.y, m.m[10] = cz.z, m.m[11] = 0;
    m.m[12] = t.x, m.m[13] = t.y, m.m[14] = t.z, m.m[15] = 1;
    return m;
}

// In the product the right operand acts on a point first.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += At(row, k) * o.At(k, c);
            r.At(row, c) = s;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 v = Multiply({p.x, p.y, p.z, 1});
    // The divide matters for projections; w = 0 is left undivided to avoid infinities.
    if (v.w != 0 && v.w != 1) return {v.x / v.w, v.y / v.w, v.z / v.w};
    return {v.x, v.y, v.z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    // With w = 0 the translation column has no effect, as a direction needs.
    Vector4 r = Multiply({v.x, v.y, v.z, 0});
    return {r.x, r.y, r.z};
}

Vector4 Matrix4x4::Multiply(Vector4 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
            At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

namespace mathf {
float DeltaAngle(float current, float target) {
    // The result lies in (-180, 180], the shorter way round: 350 to 10 gives -340, then 20.
    float d = std::fmod(target - current, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}
float MoveTowards(float current, float target, float maxDelta) {
    // Lands exactly on the target when it is within reach, so a step never overshoots. A negative
    // maxDelta moves away from it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace mathf

}  // namespace fps
