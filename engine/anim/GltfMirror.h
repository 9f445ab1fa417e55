#pragma once

#include "engine/core/Math.h"

// The engine is left-handed with X to the right; glTF is right-handed. A
// mirror of X maps one onto the other: positions and normals negate x,
// rotations negate their y and z parts, matrices are conjugated by the mirror.
namespace fps::gltf {

inline Vector3 MirrorPoint(Vector3 p) {
    return {-p.x, p.y, p.z};
}

inline Quaternion MirrorRotation(Quaternion q) {
    return {q.x, -q.y, -q.z, q.w};
}

inline Matrix4x4 MirrorMatrix(const Matrix4x4& m) {
    Matrix4x4 r = m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row == 0) != (col == 0)) r.At(row, col) = -m.At(row, col);
    return r;
}

}  // namespace fps::gltf
