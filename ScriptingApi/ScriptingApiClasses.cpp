/*
 * Registers the core and math classes of the scripting API by calling GetClass on each in turn;
 * the calls are made for their effect, and their results are dropped.
 */
#include "ScriptingApi/ScriptingApiClasses.h"

#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Color32.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Plane.h"
#include "ScriptingApi/Math/Rect.h"

void RegisterScriptingApiClasses()
{
    using namespace KeltoEngine;
    // Core
    Random::GetClass();
    // A class added to this list also needs its header included above.
    Time::GetClass();
    // Math
    Vector2::GetClass();
    Vector3::GetClass();
    Vector4::GetClass();
    Quaternion::GetClass();
    Matrix4x4::GetClass();
    Bounds::GetClass();
    Ray::GetClass();
    Plane::GetClass();
    Color::GetClass();
    Color32::GetClass();
    Rect::GetClass();
}
