#pragma once
// KeltoEngine.Material: a shader and its property values. Name-based
// operations turn the name into a property ID on every call (nothing cached
// here) and call the ID-based internal call; texture offset and scale pass
// the name itself. `color` and `mainTexture` are the "_Color" and "_MainTex"
// properties the engine's shaders declare.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector2.h"

namespace KeltoEngine
{
class Shader;
class Texture;

class Material : public Object
{
    KELTO_MANAGED_CLASS(Material, Object)

    // A copy of source bound to the new object; a null or destroyed source
    // raises NullReferenceException.
    KELTO_CTOR(public, (Ref<Material> source));

    // The error shader when none is set.
    KELTO_METHOD(public, Ref<Shader>, get_shader, ());
    // Null empties the reference.
    KELTO_METHOD(public, void, set_shader, (Ref<Shader> value));
    KELTO_METHOD(public, Color, get_color, ());
    KELTO_METHOD(public, void, set_color, (Color value));
    // (0, 0, 0, 0) when absent.
    KELTO_METHOD(public, Color, GetColor, (Ref<System::String> propertyName));
    KELTO_METHOD(public, Color, GetColor, (int32_t nameID));
    KELTO_METHOD(public, void, SetColor, (Ref<System::String> propertyName, Color color));
    KELTO_METHOD(public, void, SetColor, (int32_t nameID, Color color));
    KELTO_METHOD(public, Ref<Texture>, get_mainTexture, ());
    KELTO_METHOD(public, void, set_mainTexture, (Ref<Texture> value));
    KELTO_METHOD(public, Ref<Texture>, GetTexture, (Ref<System::String> propertyName));
    KELTO_METHOD(public, Ref<Texture>, GetTexture, (int32_t nameID));
    // A null or destroyed texture clears the property's texture.
    KELTO_METHOD(public, void, SetTexture, (Ref<System::String> propertyName, Ref<Texture> texture));
    KELTO_METHOD(public, void, SetTexture, (int32_t nameID, Ref<Texture> texture));
    KELTO_METHOD(public, void, set_mainTextureOffset, (Vector2 value));
    KELTO_METHOD(public, void, SetTextureOffset, (Ref<System::String> propertyName, Vector2 offset));
    KELTO_METHOD(public, void, SetTextureScale, (Ref<System::String> propertyName, Vector2 scale));
    KELTO_METHOD(public, void, SetFloat, (Ref<System::String> propertyName, float value));
    KELTO_METHOD(public, void, SetFloat, (int32_t nameID, float value));
    // As SetFloat; magnitudes above 2^24 lose precision.
    KELTO_METHOD(public, void, SetInt, (Ref<System::String> propertyName, int32_t value));
    // Whether the property set (from the shader's declared properties) has it.
    KELTO_METHOD(public, bool, HasProperty, (Ref<System::String> propertyName));
    KELTO_METHOD(public, bool, HasProperty, (int32_t nameID));
};
} // namespace KeltoEngine
