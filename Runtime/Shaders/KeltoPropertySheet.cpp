/*
 * Moves material values between three places: the serialized stream, the saved maps and a shader's
 * runtime PropertySheet. AddNewShaderProperties fills gaps in the maps from a shader's defaults,
 * and AssignDefinedPropertiesTo then copies saved values onto a sheet. The usual order is
 * therefore defaults first, assignment second. Both sides share the name ID as key:
 * FastPropertyName::index in the maps, a plain integer in the sheet.
 */
#include "Runtime/Shaders/KeltoPropertySheet.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/TexEnv.h"

#include "Runtime/Textures/Texture.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// The entries of a map ordered by name text, as the writer stores them.
template<class Map>
std::vector<std::pair<FastPropertyName, typename Map::mapped_type>> SortedByName(const Map& map)
{
    // Works on a copy, so the map itself keeps its own order. The comparison is by bytes: "_Color"
    // comes before "_MainTex", and capitals come before small letters.
    std::vector<std::pair<FastPropertyName, typename Map::mapped_type>> entries(map.begin(), map.end());
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.first.GetName(), b.first.GetName()) < 0;
    });
    return entries;
}

// Writes map ordered by name; reads it keeping the first of repeated names;
// describes and remaps it as the map it is.
template<class Map, class TransferFunction>
void TransferSavedMap(Map& map, const char* name, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsWriting())
    {
        auto entries = SortedByName(map);
        transfer.Transfer(entries, name);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        // Entries are read into a list first because a map alone could not show which of two equal
        // names came first. The old contents are then replaced, not merged.
        std::vector<std::pair<FastPropertyName, typename Map::mapped_type>> entries;
        transfer.Transfer(entries, name);
        map.clear();
        for (auto& entry : entries)
            map.emplace(entry.first, entry.second); // a repeated name keeps the first value
    }
    else
        transfer.Transfer(map, name);
}

// The names of a sheet's map, taken before setters may add to the sheet.
template<class Map>
std::vector<int32_t> NamesOf(const Map& map)
{
    std::vector<int32_t> names;
    for (const auto entry : map)
        names.push_back(entry.key);
    return names;
}

template<class Map>
auto FindSaved(const Map& map, int32_t key)
{
    // A sheet key already is a name ID, so the look-up key is built from it directly, without
    // going through the name's text.
    FastPropertyName name;
    name.index = key;
    return map.find(name);
}

bool IsDerivedTextureVector(const Shadewright::PropertySheet& sheet, const float* value)
{
    for (const auto entry : sheet.GetTexEnvs())
    {
        // Compares addresses, not numbers. A texture entry points at its own vectors inside the
        // sheet, so an ordinary vector that happens to hold equal values is not mistaken for one.
        // The value passed in must therefore come from this same sheet.
        if (entry.value->scaleOffset == value || entry.value->texelSize == value)
            return true;
    }
    return false;
}
} // namespace

template<class TransferFunction>
void KeltoTexEnv::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order in the stream and differs from the order of the
    // members; changing it changes the stored layout.
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

template<class TransferFunction>
void KeltoPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferSavedMap(m_TexEnvs, "m_TexEnvs", transfer);
    TransferSavedMap(m_Floats, "m_Floats", transfer);
    TransferSavedMap(m_Colors, "m_Colors", transfer);
}

// The template's body lives in this source file, so each transfer type used elsewhere needs its
// own instantiation here.
template void KeltoPropertySheet::Transfer(StreamWriteTransfer&);
template void KeltoPropertySheet::Transfer(StreamReadTransfer&);
template void KeltoPropertySheet::Transfer(PPtrRemapTransfer&);
template void KeltoPropertySheet::Transfer(TypeTreeTransfer&);

bool KeltoPropertySheet::AddNewShaderProperties(const Shadewright::PropertySheet& defaults)
{
    bool added = false;
    for (const auto entry : defaults.GetFloats())
    {
        FastPropertyName name;
        name.index = entry.key;
        // emplace leaves an existing value alone and reports false. With |= the call runs for each
        // property, even once added is already true.
        added |= m_Floats.emplace(name, *entry.value).second;
    }
    for (const auto entry : defaults.GetVectors())
    {
        // Scale and offset are saved with the texture itself, so storing these vectors as colours
        // would keep the same values twice.
        if (IsDerivedTextureVector(defaults, &entry.value->x))
            continue;
        FastPropertyName name;
        name.index = entry.key;
        const Vector4f& v = *entry.value;
        added |= m_Colors.emplace(name, ColorRGBA(v.x, v.y, v.z, v.w)).second;
    }
    for (const auto entry : defaults.GetTexEnvs())
    {
        FastPropertyName name;
        name.index = entry.key;
        if (m_TexEnvs.count(name))
            continue;
        KeltoTexEnv saved;
        if (const Shadewright::TexEnv* env = entry.value->texEnv)
        {
            const float* matrix = env->GetMatrix();
            // Elements 0 and 5 are the matrix's x and y scale, 12 and 13 its translation. Tiling
            // (2, 3) with offset (0.5, 0) is read from 2, 3, 0.5 and 0. A texture without a TexEnv
            // keeps scale 1 and offset 0.
            saved.m_Scale = Vector2f(matrix[0], matrix[5]);
            saved.m_Offset = Vector2f(matrix[12], matrix[13]);
        }
        m_TexEnvs.emplace(name, saved);
        added = true;
    }
    return added;
}

void KeltoPropertySheet::AssignDefinedPropertiesTo(Shadewright::PropertySheet& sheet) const
{
    for (int32_t key : NamesOf(sheet.GetFloats()))
    {
        auto it = FindSaved(m_Floats, key);
        if (it != m_Floats.end())
            sheet.SetFloat(key, it->second);
    }
    const bool linear = GetShaderActiveColorSpace() == 1;
    for (int32_t key : NamesOf(sheet.GetVectors()))
    {
        auto it = FindSaved(m_Colors, key);
        if (it == m_Colors.end())
            continue;
        // The conversion works on a copy, so the saved colour stays as it was set and repeated
        // assignments do not convert it twice.
        ColorRGBA value = it->second;
        // m_Colors also holds plain vectors; only properties the sheet marks as colours may be
        // converted, or vector data would be bent by the gamma curve.
        if (linear && sheet.IsColorProperty(key))
            value = GammaToLinearSpace(value);
        sheet.SetVector(key, value.GetPtr());
    }
    for (int32_t key : NamesOf(sheet.GetTexEnvs()))
    {
        auto it = FindSaved(m_TexEnvs, key);
        if (it == m_TexEnvs.end())
            continue;
        const KeltoTexEnv& saved = it->second;
        sheet.SetTextureWithScaleOffset(key, saved.m_Texture.Dereference(), saved.m_Scale.x, saved.m_Scale.y,
                                        saved.m_Offset.x, saved.m_Offset.y);
    }
}

void KeltoPropertySheet::AddMissingFrom(const KeltoPropertySheet& other)
{
    // Map insertion skips keys that are present: if both sheets have "_Color", this sheet's value
    // stays.
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void KeltoPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
