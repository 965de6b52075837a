#pragma once
// KeltoEngine.Shader: shaders found by name, and property names as the IDs
// the engine's material operations take (the same name always gives the same
// ID while the program runs; null gives -1).
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"

namespace KeltoEngine
{
class Shader : public Object
{
    KELTO_MANAGED_CLASS(Shader, Object)

    // Null when no shader has that name (after the former built-in names).
    KELTO_METHOD(public_static, Ref<Shader>, Find, (Ref<System::String> name));
    KELTO_METHOD(public_static, int32_t, PropertyToID, (Ref<System::String> name));
};
} // namespace KeltoEngine
