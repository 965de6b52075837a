// Texture properties of a property sheet: their environments and the derived
// "_ST" and "_TexelSize" vectors.

#include "Runtime/Shaders/PropertySheet.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/TexEnv.h"

#include <string>

namespace Shadewright
{
namespace
{
// Starting values apply only when the derived name is not yet in the sheet; an existing vector
// keeps its value.
const Vector4f kScaleOffsetStart(1, 1, 0, 0);
const Vector4f kTexelSizeStart(1, 1, 1, 1);

std::string PropertyName(int name)
{
    FastPropertyName property;
    property.index = name;
    return property.GetName();
}
} // namespace

// Takes ownership of env in both cases. When the name exists env is deleted, so callers must go on
// with the returned entry's texEnv, not with the pointer they passed.
PropertySheet::TexEnvEntry& PropertySheet::AddTexEnv(int name, TexEnv* env)
{
    bool inserted = false;
    TexEnvEntry& entry = m_TexEnvs.Insert(name, TexEnvEntry{}, &inserted);
    if (inserted)
    {
        entry.texEnv = env;
        env->SetOwnerSheet(this);
    }
    else
        delete env;
    // Runs for an existing entry too, but fills only slots that are still empty.
    UpdateTextureDerivedValues(name, entry);
    return entry;
}

PropertySheet::TexEnvEntry& PropertySheet::GetOrCreateTexEnvEntry(int name)
{
    bool inserted = false;
    TexEnvEntry& entry = m_TexEnvs.Insert(name, TexEnvEntry{}, &inserted);
    // An existing entry is returned as it is; only a new one gets an environment and derived
    // vectors here.
    if (inserted)
    {
        entry.texEnv = new TexEnv();
        entry.texEnv->SetOwnerSheet(this);
        UpdateTextureDerivedValues(name, entry);
    }
    return entry;
}

void PropertySheet::UpdateTextureDerivedValues(int name, TexEnvEntry& entry)
{
    // pointer and builtin are references into the entry, so writing them in the loop fills the
    // entry itself.
    struct Derived
    {
        const char* suffix;
        float*& pointer;
        int32_t& builtin;
        const Vector4f& start;
    };
    Derived derived[2] = {{"_ST", entry.scaleOffset, entry.scaleOffsetBuiltin, kScaleOffsetStart},
                          {"_TexelSize", entry.texelSize, entry.texelSizeBuiltin, kTexelSizeStart}};
    std::string baseName;
    for (Derived& d : derived)
    {
        // A slot is resolved once, to a pointer or to a built-in position. Later calls stop here
        // without building any strings, which keeps the repeated call in SetTexture cheap.
        if (d.pointer || d.builtin != -1)
            continue;
        // The name is fetched only when a slot needs it, and is shared by both suffixes.
        if (baseName.empty())
            baseName = PropertyName(name);
        const std::string derivedName = baseName + d.suffix;
        int builtin = -1;
        if (IsBuiltinVectorParam(derivedName.c_str(), builtin))
        {
            d.builtin = builtin;
            continue;
        }
        const FastPropertyName derivedID(derivedName.c_str());
        // Keeping the address is sound because map values never move. A property "_MainTex" gets
        // "_MainTex_ST" as (1, 1, 0, 0), unless SetVector stored that name earlier; then its value
        // stays and the entry points at it.
        d.pointer = m_Vectors.Insert(derivedID.index, d.start).GetPtr();
    }
}

float* PropertySheet::GetScaleOffsetVector(const TexEnvEntry& entry) const
{
    if (entry.scaleOffset)
        return entry.scaleOffset;
    // Looked up on each call rather than kept in the entry, since the vector belongs to the
    // current device.
    Vector4f* builtin = GetDeviceBuiltinVectorAt(entry.scaleOffsetBuiltin);
    return builtin ? builtin->GetPtr() : nullptr;
}

float* PropertySheet::GetTexelSizeVector(const TexEnvEntry& entry) const
{
    if (entry.texelSize)
        return entry.texelSize;
    Vector4f* builtin = GetDeviceBuiltinVectorAt(entry.texelSizeBuiltin);
    return builtin ? builtin->GetPtr() : nullptr;
}

void PropertySheet::RefreshScaleOffset(const TexEnvEntry& entry)
{
    // The environment holds the real tiling and offset; the vector is a copy for shaders. Each
    // change to the environment in these setters must therefore be followed by this call.
    if (float* scaleOffset = GetScaleOffsetVector(entry))
        entry.texEnv->GetScaleOffset(scaleOffset);
}

void PropertySheet::SetTexelSize(const TexEnvEntry& entry, float x, float y, float z, float w)
{
    if (float* texelSize = GetTexelSizeVector(entry))
    {
        texelSize[0] = x;
        texelSize[1] = y;
        texelSize[2] = z;
        texelSize[3] = w;
    }
}

// The derived vectors are resolved first because Assign is handed the "_ST" address. The texel
// size is written next, and the "_ST" vector is refreshed last, once the environment has its new
// texture.
TexEnv* PropertySheet::SetTexture(int name, Texture* texture)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(name);
    UpdateTextureDerivedValues(name, entry);
    TexEnv& env = *entry.texEnv;
    float* scaleOffset = GetScaleOffsetVector(entry);
    if (texture)
    {
        const ShaderTextureInfo info = DescribeTexture(texture);
        env.Assign(info.textureID, info.dimension, texture, scaleOffset);
        SetTexelSize(entry, info.texelWidth, info.texelHeight, float(info.dataWidth), float(info.dataHeight));
        const int declared = env.GetDeclaredDimension();
        // Only reports: a cube texture on a property declared 2D is already assigned by now and
        // stays so.
        if (declared != kTexDimAny && info.dimension != declared)
            ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                     GetTextureDimensionName(info.dimension), GetTextureDimensionName(declared),
                                     PropertyName(name).c_str()));
    }
    else
    {
        env.Assign(TextureID(), kTexDimNone, nullptr, scaleOffset);
        // Unbinding puts the texel size back to its starting value.
        SetTexelSize(entry, 1, 1, 1, 1);
    }
    RefreshScaleOffset(entry);
    return &env;
}

TexEnv* PropertySheet::SetTextureWithSize(int name, TextureID textureID, int width, int height, float texelWidth,
                                          float texelHeight, float uvScaleX, float uvScaleY)
{
    // An invalid ID takes the unbind path, and the given sizes and UV scale are ignored.
    if (!textureID.IsValid())
        return SetTexture(name, nullptr);
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(name);
    UpdateTextureDerivedValues(name, entry);
    TexEnv& env = *entry.texEnv;
    // The texture pointer is null because only a device ID exists; the caller's sizes replace what
    // DescribeTexture would supply.
    env.Assign(textureID, kTexDim2D, nullptr, GetScaleOffsetVector(entry));
    // Must come before the refresh, so that the "_ST" vector includes the new UV scale.
    env.SetUVScale(uvScaleX, uvScaleY);
    SetTexelSize(entry, texelWidth, texelHeight, float(width), float(height));
    RefreshScaleOffset(entry);
    return &env;
}

TexEnv* PropertySheet::SetTextureWithScaleOffset(int name, Texture* texture, float scaleX, float scaleY,
                                                 float offsetX, float offsetY)
{
    TexEnv* env = SetTexture(name, texture);
    env->SetOffset(offsetX, offsetY);
    env->SetScale(scaleX, scaleY);
    // SetTexture refreshed the vector before the new scale and offset were set, so it is refreshed
    // again. Find cannot return null here, as SetTexture has entered the name.
    RefreshScaleOffset(*m_TexEnvs.Find(name));
    return env;
}

void PropertySheet::SetTextureScale(int name, float x, float y)
{
    // Creates the entry when absent, so tiling can be set before any texture; a later SetTexture
    // finds the same environment.
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(name);
    entry.texEnv->SetScale(x, y);
    RefreshScaleOffset(entry);
}

void PropertySheet::SetTextureOffset(int name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(name);
    entry.texEnv->SetOffset(x, y);
    RefreshScaleOffset(entry);
}

void PropertySheet::SetTextureScaleOffsetComponent(int name, int index, float value)
{
    TexEnvEntry& entry = GetOrCreateTexEnvEntry(name);
    entry.texEnv->SetScaleOffsetComponent(index, value);
    // Rewrites the whole vector from the environment, although only one component changed.
    RefreshScaleOffset(entry);
}
} // namespace Shadewright
