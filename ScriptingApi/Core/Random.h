#pragma once
// KeltoEngine.Random: the engine's one shared pseudo-random generator, as
// scripts draw from it. The generator lives on the native side (seeded once
// from the calendar time as the program loads; scripts cannot seed it); every
// member is an internal call or a thin wrapper over one.
//
// Thread: main thread only (the generator has no lock).

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"

#include <cstdint>

namespace KeltoEngine
{
class Random : public System::Object
{
    KELTO_MANAGED_CLASS(Random, System::Object)

    // A float from min to max, both ends included; swapped bounds are fine.
    // One draw.
    KELTO_METHOD(public_static, float, Range, (float min, float max));
    // An int from min included to max excluded (from min down to max
    // excluded when min > max); equal bounds return min without a draw.
    KELTO_METHOD(public_static, int32_t, Range, (int32_t min, int32_t max));

    // A point inside the unit circle, uniform over its area.
    KELTO_METHOD(public_static, Vector2, get_insideUnitCircle, ());
    // A point inside the unit sphere, uniform over its volume (three draws).
    KELTO_METHOD(public_static, Vector3, get_insideUnitSphere, ());
    // A point on the unit sphere's surface, uniform over it (two draws).
    KELTO_METHOD(public_static, Vector3, get_onUnitSphere, ());
    // A unit quaternion, uniform over all rotations (three draws).
    KELTO_METHOD(public_static, Quaternion, get_rotation, ());

    KELTO_METHOD(private_static, int32_t, RandomRangeInt, (int32_t min, int32_t max));
};
} // namespace KeltoEngine
