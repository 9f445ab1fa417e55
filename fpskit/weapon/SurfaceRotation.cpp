/*
 * Builds the shortest rotation between two unit directions from their dot and cross products.
 */
#include "fpskit/weapon/SurfaceRotation.h"

#include <cmath>

using fps::Quaternion;
using fps::Vector3;

Quaternion FromToRotation(Vector3 from, Vector3 to) {
    float d = Vector3::Dot(from, to);
    if (d > 0.99999f) return Quaternion::Identity();
    // Opposite directions leave the cross product near zero, so a perpendicular axis is made from
    // Right, or from Up when `from` lies along Right.
    if (d < -0.99999f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), from);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), from);
        return Quaternion::AngleAxis(180, axis.Normalized());
    }
    Vector3 axis = Vector3::Cross(from, to).Normalized();
    return Quaternion::AngleAxis(std::acos(d) * fps::kRad2Deg, axis);
}
