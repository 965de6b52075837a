// Shader, material and text asset: each member resolves its internal call
// once, by full signature.
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Shader.h"
#include "ScriptingApi/Rendering/TextAsset.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace KeltoEngine
{
namespace
{
// Plain character arrays, turned into a managed string at each use by the main colour and main
// texture members.
const char kMainColorName[] = "_Color";
const char kMainTextureName[] = "_MainTex";

using TextureVectorCall = void (*)(System::Object*, System::String*, const Vector2f*);
} // namespace

Ref<Shader> Shader::Find(Ref<System::String> name)
{
    // EngineResult gives the untyped object pointer its Shader type; the name is passed on without
    // a check.
    return EngineResult<Shader>(
        KELTO_ICALL(System::Object * (*)(System::String*), "KeltoEngine.Shader::Find(System.String)")(name.Get()));
}

int32_t Shader::PropertyToID(Ref<System::String> name)
{
    // The name overloads of the colour, texture, float and HasProperty members all come through
    // here before their ID overload runs. Texture offset and scale don't.
    return KELTO_ICALL(int32_t (*)(System::String*), "KeltoEngine.Shader::PropertyToID(System.String)")(name.Get());
}

Ref<System::String> TextAsset::get_text()
{
    // Wrapped directly in Ref, since the call already returns a typed string pointer and not an
    // untyped object.
    return Ref<System::String>(
        KELTO_ICALL(System::String * (*)(System::Object*), "KeltoEngine.TextAsset::get_text()")(this));
}

Ref<System::String> TextAsset::ToString() { return get_text(); }

void Material::ctor(Ref<Material> source)
{
    // The new object comes first and the source second. Both are Material in the signature and
    // plain objects in the pointer type, so swapping them would still compile.
    KELTO_ICALL(void (*)(System::Object*, System::Object*),
                "KeltoEngine.Material::Internal_CreateWithMaterial(KeltoEngine.Material,KeltoEngine.Material)")(
        this, source.Get());
}

Ref<Shader> Material::get_shader()
{
    return EngineResult<Shader>(KELTO_ICALL(ObjectGetter, "KeltoEngine.Material::get_shader()")(this));
}

void Material::set_shader(Ref<Shader> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*), "KeltoEngine.Material::set_shader(KeltoEngine.Shader)")(
        this, value.Get());
}

// Each access makes a managed string, looks up its ID and only then reads the colour. Code that
// does this often can keep the ID from PropertyToID and use the int32_t overload.
Color Material::get_color() { return GetColor(System::String::New(kMainColorName)); }
void Material::set_color(Color value) { SetColor(System::String::New(kMainColorName), value); }
// PropertyToID returns an int32_t, which selects the ID overload, so this isn't a recursive call.
Color Material::GetColor(Ref<System::String> propertyName) { return GetColor(Shader::PropertyToID(propertyName)); }

Color Material::GetColor(int32_t nameID)
{
    const ColorRGBA color = KELTO_ICALL(ColorRGBA (*)(System::Object*, int32_t),
                                        "KeltoEngine.Material::GetColor(System.Int32)")(this, nameID);
    // The colour comes back by value and is rebuilt channel by channel, while SetColor passes its
    // colour by pointer.
    return Color(color.r, color.g, color.b, color.a);
}

void Material::SetColor(Ref<System::String> propertyName, Color color)
{
    SetColor(Shader::PropertyToID(propertyName), color);
}

void Material::SetColor(int32_t nameID, Color color)
{
    // The address is that of the by-value parameter, which lives until the call returns. The
    // signature lists the material as an explicit first parameter, filled from this.
    KELTO_ICALL(void (*)(System::Object*, int32_t, const ColorRGBA*),
                "KeltoEngine.Material::INTERNAL_CALL_SetColor(KeltoEngine.Material,System.Int32,KeltoEngine.Color&)")(
        this, nameID, AsEngine<ColorRGBA>(&color));
}

Ref<Texture> Material::get_mainTexture() { return GetTexture(System::String::New(kMainTextureName)); }
// Goes through the name overload, so it has the same cost per access as the main colour: one new
// string and one ID lookup.
void Material::set_mainTexture(Ref<Texture> value) { SetTexture(System::String::New(kMainTextureName), value); }

Ref<Texture> Material::GetTexture(Ref<System::String> propertyName)
{
    return GetTexture(Shader::PropertyToID(propertyName));
}

Ref<Texture> Material::GetTexture(int32_t nameID)
{
    // Typed as the base Texture; a caller that needs a more specific kind has to cast.
    return EngineResult<Texture>(KELTO_ICALL(System::Object * (*)(System::Object*, int32_t),
                                             "KeltoEngine.Material::GetTexture(System.Int32)")(this, nameID));
}

void Material::SetTexture(Ref<System::String> propertyName, Ref<Texture> texture)
{
    SetTexture(Shader::PropertyToID(propertyName), texture);
}

void Material::SetTexture(int32_t nameID, Ref<Texture> texture)
{
    KELTO_ICALL(void (*)(System::Object*, int32_t, System::Object*),
                "KeltoEngine.Material::SetTexture(System.Int32,KeltoEngine.Texture)")(this, nameID, texture.Get());
}

// Takes the name route all the way down, as SetTextureOffset has no ID overload to shorten it.
void Material::set_mainTextureOffset(Vector2 value) { SetTextureOffset(System::String::New(kMainTextureName), value); }

void Material::SetTextureOffset(Ref<System::String> propertyName, Vector2 offset)
{
    // propertyName goes in as a raw string pointer and offset as the address of this function's
    // own copy, viewed as the engine's vector type.
    KELTO_ICALL(TextureVectorCall, "KeltoEngine.Material::INTERNAL_CALL_SetTextureOffset(KeltoEngine.Material,"
                                   "System.String,KeltoEngine.Vector2&)")(this, propertyName.Get(),
                                                                         AsEngine<Vector2f>(&offset));
}

void Material::SetTextureScale(Ref<System::String> propertyName, Vector2 scale)
{
    // Same pointer type as the offset call, so only the signature text decides which of the two is
    // set; a mix-up would compile.
    KELTO_ICALL(TextureVectorCall, "KeltoEngine.Material::INTERNAL_CALL_SetTextureScale(KeltoEngine.Material,"
                                   "System.String,KeltoEngine.Vector2&)")(this, propertyName.Get(),
                                                                         AsEngine<Vector2f>(&scale));
}

void Material::SetFloat(Ref<System::String> propertyName, float value)
{
    SetFloat(Shader::PropertyToID(propertyName), value);
}

void Material::SetFloat(int32_t nameID, float value)
{
    KELTO_ICALL(void (*)(System::Object*, int32_t, float),
                "KeltoEngine.Material::SetFloat(System.Int32,System.Single)")(this, nameID, value);
}

void Material::SetInt(Ref<System::String> propertyName, int32_t value)
{
    // The value is stored as a float through the SetFloat path, with no integer property behind
    // it. For example 16777216 is kept exactly, but 16777217 has no float of its own and becomes
    // 16777216.
    SetFloat(propertyName, static_cast<float>(value));
}

bool Material::HasProperty(Ref<System::String> propertyName) { return HasProperty(Shader::PropertyToID(propertyName)); }

bool Material::HasProperty(int32_t nameID)
{
    // Answers for an ID, so a name that has one isn't thereby present: the name overload first
    // gets the ID, and this call then decides for this material.
    return KELTO_ICALL(bool (*)(System::Object*, int32_t), "KeltoEngine.Material::HasProperty(System.Int32)")(this,
                                                                                                           nameID);
}
} // namespace KeltoEngine

// Shader and TextAsset are registered here along with Material because their members are defined
// above too.
KELTO_REGISTER_CLASS(KeltoEngine::Shader, "KeltoEngine", "KeltoEngine", "Shader") {}
KELTO_REGISTER_CLASS(KeltoEngine::TextAsset, "KeltoEngine", "KeltoEngine", "TextAsset") {}
KELTO_REGISTER_CLASS(KeltoEngine::Material, "KeltoEngine", "KeltoEngine", "Material") {}
