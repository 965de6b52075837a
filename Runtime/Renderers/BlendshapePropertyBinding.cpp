/*
 * Connects animation curves to the blend shape weights of a skinned renderer. MakeBinding turns a
 * curve name into a hash, BindToTarget looks that hash up in the renderer's mesh and keeps the
 * channel index, and ReadFloat and WriteFloat then work from the index alone. The two path methods
 * translate between serialized property paths and curve names.
 */
#include "Runtime/Renderers/BlendshapePropertyBinding.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Objects/ClassRegistry.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace
{
const char kBlendShapePrefix[] = "blendShape.";
const char kWeightsPathPrefix[] = "m_BlendShapeWeights.Array.data[";

// The class check is what makes the static_cast valid. Null and objects of other classes both come
// back as null, so callers need a single test.
SkinnedMeshRenderer* AsSkinnedRenderer(Object* object)
{
    if (!object || !IsDerivedFrom(object->GetClassID(), SkinnedMeshRenderer::kClassID))
        return nullptr;
    return static_cast<SkinnedMeshRenderer*>(object);
}
} // namespace

// The index is stored in the pointer's own bits, so targetPtr must not be dereferenced here:
// channel 3 is held as address 3, and channel 0 as a null pointer.
int BlendShapeChannel(const BoundCurve& bound) { return int(reinterpret_cast<uintptr_t>(bound.targetPtr)); }

float BlendshapePropertyBinding::ReadFloat(const BoundCurve& bind) const
{
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(bind.targetObject);
    return renderer ? renderer->GetBlendShapeWeight(BlendShapeChannel(bind)) : 0.0f;
}

void BlendshapePropertyBinding::WriteFloat(const BoundCurve& bind, float value) const
{
    if (SkinnedMeshRenderer* renderer = AsSkinnedRenderer(bind.targetObject))
        renderer->SetBlendShapeWeight(BlendShapeChannel(bind), value);
}

bool BlendshapePropertyBinding::MakeBinding(const std::string& attributeName, bool isReferenceCurve,
                                                GenericBinding& binding) const
{
    // sizeof counts the terminating zero, hence the minus one, which gives 11. For
    // "blendShape.Smile" the hash covers just "Smile".
    const size_t prefixLength = sizeof kBlendShapePrefix - 1;
    if (isReferenceCurve || attributeName.compare(0, prefixLength, kBlendShapePrefix) != 0)
        return false;
    const char* name = attributeName.c_str() + prefixLength;
    binding.attribute = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
    return true;
}

int32_t BlendshapePropertyBinding::BindToTarget(Object& target, const GenericBinding& binding, BoundCurve& bound) const
{
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(&target);
    Mesh* mesh = renderer ? renderer->GetMesh() : nullptr;
    if (!mesh)
        return -1;
    const int channel = mesh->GetBlendShapeData().GetChannelIndexByHash(binding.attribute);
    if (channel < 0)
        return -1;
    // This is a position in the current mesh's channel list, so it has meaning for that mesh
    // alone.
    bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(channel));
    return kBindingValueFloat;
}

std::string BlendshapePropertyBinding::PropertyPathToAttribute(Object& target, const char* path) const
{
    const size_t prefixLength = sizeof kWeightsPathPrefix - 1;
    if (!path || std::strncmp(path, kWeightsPathPrefix, prefixLength) != 0)
        return std::string();
    SkinnedMeshRenderer* renderer = AsSkinnedRenderer(&target);
    Mesh* mesh = renderer ? renderer->GetMesh() : nullptr;
    if (!mesh)
        return std::string();
    const long index = std::strtol(path + prefixLength, nullptr, 10);
    const BlendShapeData& shapes = mesh->GetBlendShapeData();
    // The range is checked on the long value, before the narrowing to int below.
    if (index < 0 || size_t(index) >= shapes.channels.size())
        return std::string();
    return std::string(kBlendShapePrefix) + shapes.GetChannelName(int(index));
}

std::string BlendshapePropertyBinding::BoundCurveToPropertyPath(const BoundCurve& bound) const
{
    return std::string(kWeightsPathPrefix) + std::to_string(BlendShapeChannel(bound)) + "]";
}
