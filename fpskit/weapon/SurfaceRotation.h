#pragma once

#include "engine/core/Math.h"

// The rotation that turns `from` onto `to` (both unit length): how an effect
// modelled standing up is laid onto a surface normal.
fps::Quaternion FromToRotation(fps::Vector3 from, fps::Vector3 to);
