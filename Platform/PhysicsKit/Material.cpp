/*
 * Keeps a scene's materials in a table addressed by a 16-bit index and works out the friction and
 * restitution of two touching materials. Slot 0 holds the default material, which cannot be
 * released and stands in wherever an index has no material. Released slots stay empty until
 * createMaterial reuses them, so the other indices never shift. Descriptors are validated before
 * they are stored, which lets the combining code use their values unchecked.
 */
#include "Platform/PhysicsKit/Scene_Local.h"

#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"

#include <algorithm>

namespace PhysicsKit
{
namespace
{
float Combine(CombineMode mode, float a, float b)
{
    switch (mode)
    {
    case CombineMode::kMin:
        return std::min(a, b);
    case CombineMode::kMultiply:
        return a * b;
    case CombineMode::kMax:
        return std::max(a, b);
    case CombineMode::kAverage:
    default:
        return (a + b) * 0.5f;
    }
}

// When two materials ask for different modes, the numerically greater one wins, so the result does
// not depend on their order.
CombineMode Higher(CombineMode a, CombineMode b) { return uint32_t(a) > uint32_t(b) ? a : b; }
} // namespace

bool MaterialDesc::isValid() const
{
    const float values[] = {dynamicFriction, staticFriction, restitution, dynamicFrictionV, staticFrictionV};
    for (float value : values)
    {
        if (!IsFinite(value) || value < 0)
            return false;
    }
    return restitution <= 1 && IsFinite(dirOfAnisotropy) && uint32_t(frictionCombineMode) <= 3 &&
           uint32_t(restitutionCombineMode) <= 3;
}

void CombineMaterials(const MaterialDesc& a, const MaterialDesc& b, float& friction, float& restitution)
{
    // Either material alone can switch friction off. Otherwise the dynamic coefficients are
    // combined: 0.4 and 0.8 averaged give 0.6.
    if ((a.flags | b.flags) & kDisableFriction)
        friction = 0;
    else
        friction = Combine(Higher(a.frictionCombineMode, b.frictionCombineMode), a.dynamicFriction, b.dynamicFriction);
    restitution = Combine(Higher(a.restitutionCombineMode, b.restitutionCombineMode), a.restitution, b.restitution);
}

MaterialImpl::MaterialImpl(SceneImpl& scene, uint16_t index, const MaterialDesc& desc)
    : m_Scene(scene), m_Index(index), m_Desc(desc)
{
}

void MaterialImpl::loadFromDesc(const MaterialDesc& desc)
{
    // A refused descriptor leaves the previous values in force.
    if (!desc.isValid())
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Material::loadFromDesc: invalid descriptor");
        return;
    }
    m_Desc = desc;
}

Scene& MaterialImpl::getScene() const { return m_Scene; }

Material* SceneImpl::createMaterial(const MaterialDesc& desc)
{
    if (!desc.isValid())
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "createMaterial: invalid descriptor");
        return nullptr;
    }
    // Finds the lowest free slot after the default: with slots 0, 1 and 3 filled it picks 2. Slot
    // 0 must already exist, or index 1 would lie past the end after growing by one.
    size_t index = 1;
    while (index < m_Materials.size() && m_Materials[index])
        ++index;
    if (index > 0xFFFF)
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidOperation, "createMaterial: no free material index");
        return nullptr;
    }
    if (index == m_Materials.size())
        m_Materials.emplace_back();
    m_Materials[index] = std::make_unique<MaterialImpl>(*this, uint16_t(index), desc);
    return m_Materials[index].get();
}

void SceneImpl::releaseMaterial(Material& material)
{
    const uint16_t index = material.getMaterialIndex();
    // The pointer comparison also refuses a material of another scene that happens to have the
    // same index.
    if (index == 0 || index >= m_Materials.size() || m_Materials[index].get() != &material)
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidOperation, "releaseMaterial: the default material stays");
        return;
    }
    m_Materials[index].reset();
    // Only empty slots at the end are trimmed; gaps in the middle stay so that indices hold.
    while (m_Materials.size() > 1 && !m_Materials.back())
        m_Materials.pop_back();
}

Material* SceneImpl::getMaterialFromIndex(uint16_t index) const
{
    return index < m_Materials.size() ? m_Materials[index].get() : nullptr;
}

uint32_t SceneImpl::getNbMaterials() const
{
    return uint32_t(std::count_if(m_Materials.begin(), m_Materials.end(),
                                  [](const std::unique_ptr<MaterialImpl>& m) { return m != nullptr; }));
}

const MaterialDesc& SceneImpl::MaterialOf(uint16_t index) const
{
    const Material* material = getMaterialFromIndex(index);
    // A shape still carrying a released index gets the default material instead of a null.
    return static_cast<const MaterialImpl*>(material ? material : m_Materials[0].get())->Desc();
}
} // namespace PhysicsKit
