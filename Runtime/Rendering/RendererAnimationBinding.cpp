/*
 * Drives a renderer's material slots and custom property values from animation curves. MakeBinding
 * turns a curve's attribute path into 32 bits in binding.attribute, BindToTarget turns those into
 * bound.targetPtr, and the read and write methods decode that field again on each call. The
 * pointer field carries a plain number and must not be dereferenced. The two binding objects live
 * from RegisterRendererAnimationBindings to UnregisterRendererAnimationBindings.
 */
#include "Runtime/Rendering/RendererAnimationBinding.h"

#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/CustomPropertyBlock.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
const char kMaterialsPrefix[] = "m_Materials.Array.data[";
const char kMaterialPrefix[] = "material.";

// The blue component of a colour, for example, has 2 << 28 and 1 << 30 set, so its word is
// 0x60000000 plus the name bits.
constexpr uint32_t kNameMask = 0x0FFFFFFFu;
constexpr int kComponentShift = 28;
constexpr int kKindShift = 30;
enum ValueKind : uint32_t
{
    kVectorComponent = 0,
    kColorComponent = 1,
    kFloatValue = 2,
};

RendererAnimationBinding* s_RendererBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialBinding = nullptr;

Renderer* AsRenderer(Object* object)
{
    // static_cast checks nothing at run time, so the class test has to come first; null and
    // objects of other classes both end as null.
    if (!object || !IsDerivedFrom(object->GetClassID(), Renderer::kClassID))
        return nullptr;
    return static_cast<Renderer*>(object);
}

uint32_t BoundWord(const BoundCurve& bound) { return uint32_t(reinterpret_cast<uintptr_t>(bound.targetPtr)); }
int BoundIndex(const BoundCurve& bound) { return int(reinterpret_cast<intptr_t>(bound.targetPtr)); }
int WordName(uint32_t word) { return int(word & kNameMask); }
int WordComponent(uint32_t word) { return int((word >> kComponentShift) & 3u); }
uint32_t WordKind(uint32_t word) { return word >> kKindShift; }
} // namespace

void RendererAnimationBinding::WriteReference(const BoundCurve& bound, int32_t instanceID) const
{
    Renderer* renderer = AsRenderer(bound.targetObject);
    // BindToTarget stores the index without comparing it with the material count, so the range is
    // tested here on each write.
    const int index = BoundIndex(bound);
    if (renderer && index >= 0 && index < renderer->GetMaterialCount())
        renderer->SetMaterial(PPtr<Kelto::Material>(instanceID), index);
}

int32_t RendererAnimationBinding::ReadReference(const BoundCurve& bound) const
{
    Renderer* renderer = AsRenderer(bound.targetObject);
    const int index = BoundIndex(bound);
    if (!renderer || index < 0 || index >= renderer->GetMaterialCount())
        return 0;
    return renderer->GetMaterial(index).GetInstanceID();
}

bool RendererAnimationBinding::MakeBinding(const std::string& attribute, bool isReference,
                                           GenericBinding& binding) const
{
    // The prefix ends in its only '[', so once it matches, the digits start right behind it: for
    // "m_Materials.Array.data[12]" open is 22 and the number is read from position 23.
    const size_t open = attribute.find('[');
    if (!isReference || open == std::string::npos || attribute.find(']') == std::string::npos ||
        attribute.compare(0, sizeof kMaterialsPrefix - 1, kMaterialsPrefix) != 0)
        return false;
    const char* digits = attribute.c_str() + open + 1;
    char* end = nullptr;
    // strtol sets errno only on failure, so a stale ERANGE from an earlier call would reject a
    // valid index.
    errno = 0;
    const long index = std::strtol(digits, &end, 10);
    // Where long has 64 bits, 3000000000 parses without ERANGE and is caught by the INT32_MAX
    // test; where it has 32 bits, only ERANGE reveals the overflow.
    if (end == digits || errno == ERANGE || index < 0 || index > INT32_MAX)
        return false;
    binding.attribute = uint32_t(index);
    return true;
}

int32_t RendererAnimationBinding::BindToTarget(Object& target, const GenericBinding& binding, BoundCurve& bound) const
{
    if (!AsRenderer(&target))
        return -1;
    bound.targetPtr = reinterpret_cast<void*>(static_cast<intptr_t>(int32_t(binding.attribute)));
    return ClassID::Material;
}

float RendererMaterialAnimationBinding::ReadFloat(const BoundCurve& bound) const
{
    Renderer* renderer = AsRenderer(bound.targetObject);
    if (!renderer)
        return 0.0f;
    const uint32_t word = BoundWord(bound);
    const int name = WordName(word);
    const int component = WordComponent(word);
    const uint32_t kind = WordKind(word);
    if (const CustomPropertyBlock* block = renderer->m_CustomProperties)
    {
        if (kind == kVectorComponent)
        {
            if (const float* vector = block->FindVector(name))
                return vector[component];
        }
        else if (kind == kColorComponent)
        {
            ColorRGBA color;
            if (block->GetColor(name, color))
                return color.GetPtr()[component];
        }
        else if (const float* value = block->FindFloat(name))
            return *value;
    }
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        Kelto::Material* material = renderer->GetMaterial(i);
        if (!material || !material->HasProperty(name))
            continue;
        if (kind == kFloatValue)
            return material->GetFloat(name);
        // Vectors are read through GetColor too, so x, y, z, w come from the r, g, b, a channels;
        // component 2 is z or b.
        return material->GetColor(name).GetPtr()[component];
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::WriteFloat(const BoundCurve& bound, float value) const
{
    Renderer* renderer = AsRenderer(bound.targetObject);
    if (!renderer)
        return;
    const uint32_t word = BoundWord(bound);
    CustomPropertyBlock& block = renderer->GetCustomPropertiesForWrite();
    switch (WordKind(word))
    {
    case kVectorComponent:
        block.ReplacePropertyComponent(WordName(word), 4, WordComponent(word), value);
        break;
    case kColorComponent:
        block.ReplacePropertyColorComponent(WordName(word), 4, WordComponent(word), value);
        break;
    default:
        block.ReplacePropertyFloat(WordName(word), value);
        break;
    }
    // The hash is refreshed after the change, since one taken earlier would describe the old
    // contents.
    renderer->UpdatePropertyBlockHash();
}

bool RendererMaterialAnimationBinding::MakeBinding(const std::string& attribute, bool isReference,
                                                   GenericBinding& binding) const
{
    const size_t prefixLength = sizeof kMaterialPrefix - 1;
    if (isReference || attribute.compare(0, prefixLength, kMaterialPrefix) != 0)
        return false;
    std::string name = attribute.substr(prefixLength);
    uint32_t kind = kFloatValue;
    uint32_t component = 0;
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
    {
        // Exactly one character may follow the first dot: "_Tint.g" has dot 5 and size 7 and
        // passes, while "_Tint." and "_Tint.rg" fail.
        if (dot + 2 != name.size())
            return false;
        static const char kColor[] = "rgba";
        static const char kVector[] = "xyzw";
        const char suffix = name[dot + 1];
        // strchr also finds the terminating zero, so without the suffix test a zero character
        // would match as component 4.
        if (const char* at = std::strchr(kColor, suffix); at && suffix)
        {
            kind = kColorComponent;
            component = uint32_t(at - kColor);
        }
        else if (const char* at = std::strchr(kVector, suffix); at && suffix)
        {
            kind = kVectorComponent;
            component = uint32_t(at - kVector);
        }
        else
            return false;
        name.resize(dot);
    }
    FastPropertyName registered;
    registered.Init(name.c_str());
    // Masking keeps the hash's top four bits out of the component and kind; a plain float gets
    // 0x80000000 plus the masked hash, as its component stays 0.
    binding.attribute = (GetPropertyNameHash(name.c_str()) & kNameMask) | (component << kComponentShift) |
                        (kind << kKindShift);
    return true;
}

int32_t RendererMaterialAnimationBinding::BindToTarget(Object&, const GenericBinding& binding, BoundCurve& bound) const
{
    const int32_t id = FindPropertyByHash(binding.attribute & kNameMask);
    if (id < 0)
        return -1;
    // The component and kind survive while the id takes the place of the hash: 0x6ABCDEF1 with id
    // 37 becomes 0x60000025.
    const uint32_t word = (binding.attribute & ~kNameMask) | (uint32_t(id) & kNameMask);
    bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(word));
    return kBindingValueFloat;
}

void RegisterRendererAnimationBindings()
{
    // A second call would otherwise overwrite the pointers, leaking the first pair and registering
    // another.
    if (s_RendererBinding)
        return;
    s_RendererBinding = new RendererAnimationBinding();
    s_MaterialBinding = new RendererMaterialAnimationBinding();
    RegisterCustomAnimationBinding(Renderer::kClassID, kRendererBindingType, s_RendererBinding);
    RegisterCustomAnimationBinding(Renderer::kClassID, kRendererMaterialBindingType, s_MaterialBinding);
}

void UnregisterRendererAnimationBindings()
{
    if (!s_RendererBinding)
        return;
    // Both are unregistered before they are deleted, so the registry does not keep pointers to
    // freed objects; clearing the pointers afterwards lets a later call register anew.
    UnregisterCustomAnimationBinding(Renderer::kClassID, s_RendererBinding);
    UnregisterCustomAnimationBinding(Renderer::kClassID, s_MaterialBinding);
    delete s_RendererBinding;
    delete s_MaterialBinding;
    s_RendererBinding = nullptr;
    s_MaterialBinding = nullptr;
}
