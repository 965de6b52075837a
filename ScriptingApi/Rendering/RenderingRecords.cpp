/*
 * Implements hashing and both forms of equality for the bone-weight record, and registers the
 * rendering records and enumerations with the runtime. GetHashCode and Equals belong together and
 * work on exact values, while the free == allows a tolerance on the weights. Two records that are
 * == can therefore have different hashes, so == must not stand in for Equals in hashed lookups.
 */
#include "ScriptingApi/Rendering/RenderingRecords.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/Vector4.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture.h"

#include <bit>

namespace KeltoEngine
{
int32_t BoneWeight::GetHashCode()
{
    using Aotrun::Shl;
    using Aotrun::Shr;
    // Different shifts make the position of a value count: with all weights 0, bone indices 1, 2,
    // 0, 0 give 1 ^ 8 = 9, while 2, 1, 0, 0 give 2 ^ 4 = 6. The weights enter as bit patterns
    // because shifts and XOR need integers.
    return m_BoneIndex0 ^ Shl(m_BoneIndex1, 2) ^ Shr(m_BoneIndex2, 2) ^ Shr(m_BoneIndex3, 1) ^
           Shl(FloatBits(m_Weight0), 5) ^ Shl(FloatBits(m_Weight1), 4) ^ Shr(FloatBits(m_Weight2), 4) ^
           Shr(FloatBits(m_Weight3), 3);
}

bool BoneWeight::Equals(Aotrun::Ref<System::Object> other)
{
    // The type test has to come before Unbox, which reads the object as a BoneWeight.
    if (!Aotrun::Is<BoneWeight>(other))
        return false;
    const BoneWeight o = Aotrun::Unbox<BoneWeight>(other.Get());
    if (m_BoneIndex0 != o.m_BoneIndex0 || m_BoneIndex1 != o.m_BoneIndex1 || m_BoneIndex2 != o.m_BoneIndex2 ||
        m_BoneIndex3 != o.m_BoneIndex3)
        return false;
    // Vector4::Equals takes an object, so the other weights are boxed first. Comparing the indices
    // earlier spares that work when they already differ.
    Vector4 weights(m_Weight0, m_Weight1, m_Weight2, m_Weight3);
    return weights.Equals(Aotrun::BoxValue(Vector4(o.m_Weight0, o.m_Weight1, o.m_Weight2, o.m_Weight3)));
}

// A free function, so it reads the private fields through the getters. Because the weight
// comparison is approximate it is not transitive: a == b and b == c do not ensure a == c.
bool operator==(const BoneWeight& a, const BoneWeight& b)
{
    return a.get_boneIndex0() == b.get_boneIndex0() && a.get_boneIndex1() == b.get_boneIndex1() &&
           a.get_boneIndex2() == b.get_boneIndex2() && a.get_boneIndex3() == b.get_boneIndex3() &&
           Vector4(a.get_weight0(), a.get_weight1(), a.get_weight2(), a.get_weight3()) ==
               Vector4(b.get_weight0(), b.get_weight1(), b.get_weight2(), b.get_weight3());
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::TextureFormat, "KeltoEngine", "KeltoEngine", "TextureFormat") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::TextureWrapMode, "KeltoEngine", "KeltoEngine", "TextureWrapMode") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::ScreenOrientation, "KeltoEngine", "KeltoEngine", "ScreenOrientation") {}
// The structs are registered as classes although they are value types; only the enumerations use
// the value-type macro, paired with their KELTO_VALUE_TYPE lines in the header.
KELTO_REGISTER_CLASS(KeltoEngine::Resolution, "KeltoEngine", "KeltoEngine", "Resolution") {}
KELTO_REGISTER_CLASS(KeltoEngine::BoneWeight, "KeltoEngine", "KeltoEngine", "BoneWeight") {}
KELTO_REGISTER_CLASS(KeltoEngine::Particle, "KeltoEngine", "KeltoEngine", "Particle") {}
KELTO_REGISTER_CLASS(KeltoEngine::InternalDrawTextureArguments, "KeltoEngine", "KeltoEngine",
                     "InternalDrawTextureArguments") {}
KELTO_REGISTER_CLASS(KeltoEngine::RenderBuffer, "KeltoEngine", "KeltoEngine", "RenderBuffer") {}
