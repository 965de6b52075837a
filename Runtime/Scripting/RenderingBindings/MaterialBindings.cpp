// Internal calls of KeltoEngine.TextAsset, KeltoEngine.Shader and
// KeltoEngine.Material. Receivers and a copy's source are unwrapped strictly;
// shader and texture arguments leniently (null or destroyed pass as null).
#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <string>

namespace
{
// Dereferences the unwrapped pointer directly, relying on the strict form not to return for a
// wrapper without a material.
Kelto::Material& SelfMaterial(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Kelto::Material>(self); }

// Turns a name into the index the material calls use as id. Shader.PropertyToID and the calls that
// take a name both go through here, so the two routes reach the same property. A null name gives
// -1.
int32_t PropertyID(ScriptingStringPtr name)
{
    if (!name)
        return -1;
    // Kept in a local so that the characters behind c_str() stay alive while FastPropertyName
    // reads them.
    const std::string text = ScriptingStringToCppString(name);
    return FastPropertyName(text.c_str()).index;
}

ScriptingStringPtr TextAsset_Get_Text(ScriptingObjectPtr self)
{
    // The stored bytes as a C string: a zero byte ends the text.
    return CreateScriptingString(ScriptingWrapperToStrict<TextAsset>(self)->GetScriptText().c_str());
}

// Answers null in three cases: no script mapper exists, the name is null, or the mapper finds no
// shader of that name.
ScriptingObjectPtr Shader_Find(ScriptingStringPtr name)
{
    const ScriptMapper* mapper = GetScriptMapper();
    return mapper && name ? WrapperOrNull(mapper->FindShader(ScriptingStringToCppString(name))) : nullptr;
}

int32_t Shader_PropertyToID(ScriptingStringPtr name) { return PropertyID(name); }

// A material without a shader gives the script null.
ScriptingObjectPtr Material_Get_Shader(ScriptingObjectPtr self) { return WrapperOrNull(SelfMaterial(self).GetShader()); }

void Material_Set_Shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    SelfMaterial(self).SetShader(ScriptingWrapperTo<Shader>(shader));
}

// The colour comes in by address, while Material_GetColor returns one by value; id is an index as
// Shader_PropertyToID returns it.
void Material_SetColor(ScriptingObjectPtr self, int32_t id, const ColorRGBA* color)
{
    SelfMaterial(self).SetColor(id, *color);
}

ColorRGBA Material_GetColor(ScriptingObjectPtr self, int32_t id) { return SelfMaterial(self).GetColor(id); }

void Material_SetTexture(ScriptingObjectPtr self, int32_t id, ScriptingObjectPtr texture)
{
    SelfMaterial(self).SetTexture(id, ScriptingWrapperTo<Texture>(texture));
}

// Null when the material answers with no texture for that id.
ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int32_t id)
{
    return WrapperOrNull(SelfMaterial(self).GetTexture(id));
}

// Takes the property's name where SetColor and SetTexture take an id, so the name is looked up
// again on each call. A null name reaches the material as id -1.
void Material_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* offset)
{
    SelfMaterial(self).SetTextureOffset(PropertyID(name), *offset);
}

// Resolves its name as Material_SetTextureOffset does, with the same -1 for null.
void Material_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* scale)
{
    SelfMaterial(self).SetTextureScale(PropertyID(name), *scale);
}

void Material_SetFloat(ScriptingObjectPtr self, int32_t id, float value) { SelfMaterial(self).SetFloat(id, value); }
bool Material_HasProperty(ScriptingObjectPtr self, int32_t id) { return SelfMaterial(self).HasProperty(id); }

// Gives a new script object its native material, as a copy of the source's. Until the last line
// runs, self has no native side, so SelfMaterial may be used on source but not on self.
void Material_Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    // Unwrapped before anything is created, so a bad source raises without leaving a stray copy
    // behind.
    const Kelto::Material& original = SelfMaterial(source);
    // The copy is made with the source's own hide flags.
    Kelto::Material* copy = Kelto::Material::CreateMaterialCopy(original, original.GetHideFlags());
    // From here on the other Material calls can unwrap self and reach the copy.
    ConnectScriptingWrapper(self, copy);
}
} // namespace

// The three names with INTERNAL_CALL_ belong to the functions that take a colour or vector by
// pointer; the signatures have to agree with the managed declarations.
void RegisterMaterialBindings()
{
    RegisterRenderingCall("KeltoEngine.TextAsset::get_text", &TextAsset_Get_Text);
    RegisterRenderingCall("KeltoEngine.Shader::Find", &Shader_Find);
    RegisterRenderingCall("KeltoEngine.Shader::PropertyToID", &Shader_PropertyToID);
    RegisterRenderingCall("KeltoEngine.Material::get_shader", &Material_Get_Shader);
    RegisterRenderingCall("KeltoEngine.Material::set_shader", &Material_Set_Shader);
    RegisterRenderingCall("KeltoEngine.Material::INTERNAL_CALL_SetColor", &Material_SetColor);
    RegisterRenderingCall("KeltoEngine.Material::GetColor", &Material_GetColor);
    RegisterRenderingCall("KeltoEngine.Material::SetTexture", &Material_SetTexture);
    RegisterRenderingCall("KeltoEngine.Material::GetTexture", &Material_GetTexture);
    RegisterRenderingCall("KeltoEngine.Material::INTERNAL_CALL_SetTextureOffset", &Material_SetTextureOffset);
    RegisterRenderingCall("KeltoEngine.Material::INTERNAL_CALL_SetTextureScale", &Material_SetTextureScale);
    RegisterRenderingCall("KeltoEngine.Material::SetFloat", &Material_SetFloat);
    RegisterRenderingCall("KeltoEngine.Material::HasProperty", &Material_HasProperty);
    RegisterRenderingCall("KeltoEngine.Material::Internal_CreateWithMaterial", &Material_Internal_CreateWithMaterial);
}
