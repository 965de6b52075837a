#pragma once
// Shared by the rendering classes' call sites: values cross internal calls by
// address as the engine's own types (same layout), engine objects as raw
// wrappers.

#include "ScriptingApi/Core/EngineObjectCalls_Local.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector4.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"

namespace KeltoEngine
{
static_assert(sizeof(Color) == sizeof(ColorRGBA) && offsetof(Color, a) == offsetof(ColorRGBA, a));
static_assert(sizeof(Rect) == sizeof(Rectf));
static_assert(sizeof(Vector2) == sizeof(Vector2f) && sizeof(Vector4) == sizeof(Vector4f));

using ObjectGetter = System::Object* (*)(System::Object*);
using ArrayGetter = System::Array* (*)(System::Object*);
using ArraySetter = void (*)(System::Object*, System::Array*);
using FloatGetter = float (*)(System::Object*);
using FloatSetter = void (*)(System::Object*, float);
using IntGetter = int32_t (*)(System::Object*);
using BoolGetter = bool (*)(System::Object*);
using BoolSetter = void (*)(System::Object*, bool);

template<class A>
System::Array* AsArray(const Aotrun::Ref<A>& array)
{
    return reinterpret_cast<System::Array*>(array.Get());
}

// An array of engine-object wrappers as the engine made it.
template<class T>
Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<T>>> EngineObjectArray(System::Array* array)
{
    return Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<T>>>(reinterpret_cast<Aotrun::ArrayOf<Aotrun::Ref<T>>*>(array));
}
} // namespace KeltoEngine
