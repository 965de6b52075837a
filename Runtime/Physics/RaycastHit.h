#pragma once
// RaycastHit: one hit of the physics manager's ray casts, laid out like the
// managed KeltoEngine.RaycastHit (48 bytes). Natively the collider field
// holds the Collider; the scripting binding replaces it with the collider's
// managed wrapper before the record reaches collected memory.

#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class Collider;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0;      // the hit triangle of a mesh collider, else 0
    float distance = 0;       // along the unit ray
    Vector2f barycentric;     // (u, v) within the hit triangle
    Collider* collider = nullptr;
};

static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, collider) == 40);
