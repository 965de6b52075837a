/*
 * Parses animation curve paths for a renderer's materials and applies the resulting values,
 * through static functions that keep no state between calls; the caller holds the parsed index or
 * word. For float curves Parse puts a name hash into the word, and Bind has to replace it with the
 * property ID before ReadFloat or WriteFloat, which take those bits as an ID. Reference curves
 * need no such step: their index is used as parsed.
 */
#include "Runtime/Rendering/RendererAnimationBindings.h"

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/CustomPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"

#include "Runtime/Objects/ClassIDs.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <cstdlib>
#include <cstring>

namespace
{
const char kMaterialArrayPrefix[] = "m_Materials.Array.data[";
const char kMaterialValuePrefix[] = "material.";
const uint32_t kBindingPropertyMask = 0x0fffffffu;
const int kActiveColorSpaceLinear = 1;

bool ComponentFromCharacter(char c, uint32_t& component, RendererMaterialValueBinding::Kind& kind)
{
    static const char kColor[] = "rgba";
    static const char kVector[] = "xyzw";
    // The two letter sets share no letter, so testing both in one pass is unambiguous: 'g' gives 1
    // as a colour, 'w' gives 3 as a vector. Without a match, component and kind keep the caller's
    // values.
    for (uint32_t i = 0; i < 4; ++i)
    {
        if (c == kColor[i])
        {
            component = i;
            kind = RendererMaterialValueBinding::kColorComponent;
            return true;
        }
        if (c == kVector[i])
        {
            component = i;
            kind = RendererMaterialValueBinding::kVectorComponent;
            return true;
        }
    }
    return false;
}
} // namespace

bool RendererMaterialReferenceBinding::Parse(const std::string& attribute, bool isObjectReferenceCurve,
                                             int32_t& index)
{
    if (!isObjectReferenceCurve)
        return false;
    const size_t open = attribute.find('[');
    const size_t close = attribute.find(']');
    // The order of the brackets matters: with ']' before '[' the length close - open - 1 below
    // would wrap to a huge unsigned value.
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    if (attribute.compare(0, sizeof(kMaterialArrayPrefix) - 1, kMaterialArrayPrefix) != 0)
        return false;
    const std::string number = attribute.substr(open + 1, close - open - 1);
    char* end = nullptr;
    const long value = std::strtol(number.c_str(), &end, 10);
    // An empty string needs its own test, because strtol gives 0 for it and leaves end at the
    // terminator; *end rejects text such as "12a". Negatives other than -1 pass, and the range
    // checks in ReadReference and WriteReference then ignore them.
    if (number.empty() || *end != '\0' || value == -1 || value < INT32_MIN || value > INT32_MAX)
        return false;
    index = int32_t(value);
    return true;
}

int32_t RendererMaterialReferenceBinding::GetObjectClassID()
{
    return ClassID::Material;
}

int32_t RendererMaterialReferenceBinding::ReadReference(const Renderer& renderer, int32_t index)
{
    if (index < 0 || index >= renderer.GetMaterialCount())
        return 0;
    return renderer.GetMaterial(index).GetInstanceID();
}

void RendererMaterialReferenceBinding::WriteReference(Renderer& renderer, int32_t index, int32_t instanceID)
{
    if (index < 0 || index >= renderer.GetMaterialCount())
        return;
    renderer.SetMaterial(PPtr<Kelto::Material>(instanceID), index);
}

uint32_t RendererMaterialValueBinding::MakeWord(uint32_t property, uint32_t component, Kind kind)
{
    // Each part stays within its own bits: property 37, component 1 and kColorComponent give 0x25
    // + 0x10000000 + 0x40000000 = 0x50000025.
    return (property & kBindingPropertyMask) | (component & 3u) << 28 | uint32_t(kind) << 30;
}

int32_t RendererMaterialValueBinding::GetProperty(uint32_t word)
{
    return int32_t(word & kBindingPropertyMask);
}

bool RendererMaterialValueBinding::Parse(const std::string& attribute, bool isObjectReferenceCurve, uint32_t& word)
{
    if (isObjectReferenceCurve)
        return false;
    if (attribute.compare(0, sizeof(kMaterialValuePrefix) - 1, kMaterialValuePrefix) != 0)
        return false;
    const std::string rest = attribute.substr(sizeof(kMaterialValuePrefix) - 1);
    const size_t dot = rest.find('.');
    std::string name = rest;
    uint32_t component = 0;
    Kind kind = kFloat;
    if (dot != std::string::npos)
    {
        if (rest.size() - dot - 1 != 1 || !ComponentFromCharacter(rest[dot + 1], component, kind))
            return false;
        name = rest.substr(0, dot);
    }
    FastPropertyName registered(name.c_str());
    (void)registered;
    word = MakeWord(GetPropertyNameHash(name.c_str()), component, kind);
    return true;
}

int RendererMaterialValueBinding::Bind(uint32_t& word)
{
    // Run this once per word, since a second call would take the ID for a hash. With no match the
    // property bits become 0x0fffffff, which GetProperty returns as 268435455 rather than -1; the
    // return value is the same either way.
    const int32_t property = FindPropertyByHash(word & kBindingPropertyMask);
    word = (word & ~kBindingPropertyMask) | (uint32_t(property) & kBindingPropertyMask);
    return kRendererFloatCurveType;
}

float RendererMaterialValueBinding::ReadFloat(Renderer& renderer, uint32_t word)
{
    const int32_t property = GetProperty(word);
    const uint32_t component = GetComponent(word);
    const Kind kind = GetKind(word);
    if (const CustomPropertyBlock* block = renderer.m_CustomProperties)
    {
        if (kind == kFloat)
        {
            if (const float* value = block->FindFloat(property))
                return *value;
        }
        else if (const float* value = block->FindVector(property))
            return value[component];
    }
    // Slot order decides: if slot 0 lacks the property and slots 1 and 2 have it, slot 1 answers.
    // Empty slots are skipped.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Kelto::Material* material = renderer.GetMaterial(i).Dereference();
        if (!material || !material->HasProperty(property))
            continue;
        if (kind == kFloat)
            return material->GetFloat(property);
        const ColorRGBA color = material->GetColor(property);
        const float values[4] = {color.r, color.g, color.b, color.a};
        return values[component];
    }
    return 0.0f;
}

void RendererMaterialValueBinding::WriteFloat(Renderer& renderer, uint32_t word, float value)
{
    CustomPropertyBlock& block = renderer.GetCustomPropertiesForWrite();
    const int32_t property = GetProperty(word);
    const uint32_t component = GetComponent(word);
    switch (GetKind(word))
    {
    case kVectorComponent:
        block.ReplacePropertyComponent(property, 4, int(component), value);
        break;
    // Both component kinds end in the same block call, but only colours pass the conversion, so a
    // vector's numbers are handed on as the curve gives them.
    case kColorComponent:
        // Alpha is never converted.
        if (component < 3 && GetShaderActiveColorSpace() == kActiveColorSpaceLinear)
            value = GammaToLinearSpace(value);
        block.ReplacePropertyComponent(property, 4, int(component), value);
        break;
    default:
        block.ReplacePropertyFloat(property, value);
        break;
    }
    // Comes last so that the hash covers the value just written.
    renderer.UpdatePropertyBlockHash();
}
