// Material property setters and getters: every setter keeps the saved entry
// (when there is one), the runtime sheet and the hashes in step.

#include "Runtime/Shaders/Material.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"

#include "Runtime/Textures/Texture.h"

namespace Kelto
{
namespace
{
// Wraps a raw name ID as the key type of the saved maps, so the lookups below need no name string.
FastPropertyName SavedKey(int name)
{
    FastPropertyName key;
    key.index = name;
    return key;
}

// Looks up with find, so a missing name is not inserted: a setter updates a saved entry that
// exists and never adds one. Null tells the caller that this material saves no value under the
// name.
template<class Map>
typename Map::mapped_type* FindSaved(Map& map, int name)
{
    auto it = map.find(SavedKey(name));
    return it == map.end() ? nullptr : &it->second;
}

// Gamma and linear conversion applies only to names the sheet marks as colours, and only while the
// active colour space is 1. Other vectors pass through unchanged.
bool ConvertsColor(const Shadewright::PropertySheet& sheet, int name)
{
    return sheet.IsColorProperty(name) && GetShaderActiveColorSpace() == 1;
}
} // namespace

// Callers write the saved entry first, because EnsureProperties may build the sheet from the saved
// values at this point. The change still has to run afterwards, since a name without a saved entry
// reaches the sheet only through it. With no sheet, the dirty flag and the hashes are still
// updated.
template<class Change>
void Material::ChangeSheet(int name, Change change)
{
    EnsureProperties();
    m_PropertiesDirty = true;
    if (m_Properties)
        change(*m_Properties);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetFloat(int name, float value)
{
    if (float* saved = FindSaved(m_SavedProperties.m_Floats, name))
        *saved = value;
    ChangeSheet(name, [&](Shadewright::PropertySheet& sheet) { sheet.SetFloat(name, value); });
}

void Material::SetColor(int name, const ColorRGBA& color)
{
    if (ColorRGBA* saved = FindSaved(m_SavedProperties.m_Colors, name))
        *saved = color;
    // The saved entry keeps the colour as given, while the sheet holds the converted one. Writing
    // the converted value to both would convert it twice when a sheet is built from the saved
    // values.
    ChangeSheet(name, [&](Shadewright::PropertySheet& sheet) {
        const ColorRGBA value = ConvertsColor(sheet, name) ? GammaToLinearSpace(color) : color;
        sheet.SetVector(name, value.GetPtr());
    });
}

void Material::SetColorIndexed(int name, int component, float value)
{
    // Rejected before anything is touched, so a bad index neither writes outside the four
    // components nor marks the material dirty.
    if (component < 0 || component > 3)
        return;
    if (ColorRGBA* saved = FindSaved(m_SavedProperties.m_Colors, name))
        (*saved)[component] = value;
    ChangeSheet(name, [&](Shadewright::PropertySheet& sheet) {
        // Every component converts, alpha too, as the colour setter's
        // one-channel form always did.
        const float converted = ConvertsColor(sheet, name) ? GammaToLinearSpace(value) : value;
        sheet.SetVectorComponent(name, component, converted);
    });
}

void Material::SetMatrix(int name, const float matrix[16])
{
    // No saved entry is looked up, so the matrix lives in the sheet alone and is dropped when
    // there is no sheet. The caller must pass 16 readable floats.
    ChangeSheet(name, [&](Shadewright::PropertySheet& sheet) { sheet.SetFloatArray(name, 16, matrix); });
}

void Material::SetTexture(int name, Texture* texture)
{
    if (KeltoTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, name))
        saved->m_Texture = texture;
    // ResolveShader has no error-shader fallback, so the sheet is built and marked dirty only for
    // the material's own loaded shader. The saved texture and the hash update do not depend on it.
    Shader* shader = ResolveShader();
    if (shader && shader->GetRuntimeShader())
    {
        EnsureProperties();
        m_PropertiesDirty = true;
        if (m_Properties)
            m_Properties->SetTexture(name, texture);
    }
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureOffset(int name, const Vector2f& offset)
{
    if (KeltoTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, name))
        saved->m_Offset = offset;
    ChangeSheet(name, [&](Shadewright::PropertySheet& sheet) { sheet.SetTextureOffset(name, offset.x, offset.y); });
}

void Material::SetTextureScale(int name, const Vector2f& scale)
{
    if (KeltoTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, name))
        saved->m_Scale = scale;
    ChangeSheet(name, [&](Shadewright::PropertySheet& sheet) { sheet.SetTextureScale(name, scale.x, scale.y); });
}

void Material::SetTextureScaleOffsetComponent(int name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    if (KeltoTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, name))
    {
        // Components 0 and 1 index the scale, 2 and 3 the offset: component 3 writes m_Offset[3 -
        // 2], the y offset.
        if (component < 2)
            saved->m_Scale[component] = value;
        else
            saved->m_Offset[component - 2] = value;
    }
    ChangeSheet(name, [&](Shadewright::PropertySheet& sheet) {
        sheet.SetTextureScaleOffsetComponent(name, component, value);
    });
}

float Material::GetFloat(int name)
{
    EnsureProperties();
    return m_Properties ? m_Properties->GetFloat(name) : 0.0f;
}

ColorRGBA Material::GetColor(int name)
{
    EnsureProperties();
    if (!m_Properties)
        return ColorRGBA(0, 0, 0, 0);
    const Vector4f& v = m_Properties->GetVector(name);
    const ColorRGBA value(v.x, v.y, v.z, v.w);
    // Undoes the conversion made in SetColor under the same condition, so callers get back gamma
    // values, up to rounding.
    return ConvertsColor(*m_Properties, name) ? LinearToGammaSpace(value) : value;
}

Texture* Material::GetTexture(int name)
{
    EnsureProperties();
    // The answer comes from the saved entry and not from the sheet, so a name without a saved
    // entry gives null.
    const KeltoTexEnv* saved = FindSaved(m_SavedProperties.m_TexEnvs, name);
    return saved ? saved->m_Texture.Dereference() : nullptr;
}

bool Material::HasProperty(int name)
{
    EnsureProperties();
    return m_Properties && m_Properties->HasProperty(name);
}
} // namespace Kelto
