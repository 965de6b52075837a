#pragma once
// KeltoEngine.Gizmos: the editor's drawing aids. Each call reaches the
// engine, which draws nothing in the player.

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
using Aotrun::Ref;

class Gizmos : public System::Object
{
    KELTO_MANAGED_CLASS(Gizmos, System::Object)

    KELTO_METHOD(public_static, void, DrawLine, (Vector3 from, Vector3 to));
    KELTO_METHOD(public_static, void, DrawWireCube, (Vector3 center, Vector3 size));
    KELTO_METHOD(public_static, void, DrawIcon, (Vector3 center, Ref<System::String> name));
    KELTO_METHOD(public_static, void, set_color, (Color value));
    KELTO_METHOD(public_static, void, set_matrix, (Matrix4x4 value));
};
} // namespace KeltoEngine
