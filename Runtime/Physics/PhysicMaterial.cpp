/*
 * Carries friction and bounce settings from stored fields into a material of the physics kit.
 * Transfer moves the fields, then AwakeAfterLoad turns them into a descriptor, creates or updates
 * the kit material and sets its direction of anisotropy. When this object is the manager's
 * default, the finished settings are also copied to index 0. The main scene is needed both to make
 * the kit material and to release it.
 */
#include "Runtime/Physics/PhysicMaterial.h"

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Physics_Local.h"

#include "Runtime/Serialization/FormerFieldNames.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Platform/PhysicsKit/Material.h"
#include "Platform/PhysicsKit/Scene.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(PhysicMaterial)

PhysicMaterial::PhysicMaterial(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The factory leaves the friction at zero; ResetToDefaults gives 0.4.
    dynamicFriction = 0;
    staticFriction = 0;
}

PhysicMaterial::~PhysicMaterial() { ReleaseKitMaterial(); }

void PhysicMaterial::InitializeClass() { RegisterRenamedField("PhysicMaterial", "bouncyness", "bounciness"); }

bool PhysicMaterial::CleanupBeforeDestroy()
{
    ReleaseKitMaterial();
    return Super::CleanupBeforeDestroy();
}

void PhysicMaterial::ReleaseKitMaterial()
{
    // Both CleanupBeforeDestroy and the destructor come here; clearing the pointer makes the
    // second call do nothing.
    if (!m_Material)
        return;
    if (PhysicsKit::Scene* scene = GetMainScene())
        scene->releaseMaterial(*m_Material);
    m_Material = nullptr;
}

void PhysicMaterial::ResetToDefaults()
{
    Super::ResetToDefaults();
    frictionDirection2 = Vector3f(0, 0, 0);
    frictionCombine = 0;
    bounceCombine = 0;
    dynamicFriction = 0.4f;
    staticFriction = 0.4f;
    bounciness = 0;
    dynamicFriction2 = 0;
    staticFriction2 = 0;
}

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction", kMetaPhysicsEditable);
    transfer.Transfer(staticFriction, "staticFriction", kMetaPhysicsEditable);
    transfer.Transfer(bounciness, "bounciness", kMetaPhysicsEditable);
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
    transfer.Transfer(frictionDirection2, "frictionDirection2");
    transfer.Transfer(dynamicFriction2, "dynamicFriction2");
    transfer.Transfer(staticFriction2, "staticFriction2");
}

void PhysicMaterial::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    PhysicsKit::Scene* scene = GetMainScene();
    if (!scene)
        return;
    PhysicsKit::MaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    desc.restitution = std::clamp(bounciness, 0.0f, 1.0f);
    desc.dynamicFrictionV = dynamicFriction2;
    desc.staticFrictionV = staticFriction2;
    desc.dirOfAnisotropy = PhysicsKit::Vec3{1, 0, 0};
    desc.flags = 0;
    desc.frictionCombineMode = static_cast<PhysicsKit::CombineMode>(frictionCombine);
    desc.restitutionCombineMode = static_cast<PhysicsKit::CombineMode>(bounceCombine);
    // An existing kit material is updated in place, so the index that shapes refer to stays the
    // same.
    if (m_Material)
        m_Material->loadFromDesc(desc);
    else if ((m_Material = scene->createMaterial(desc)))
        m_MaterialIndex = m_Material->getMaterialIndex();
    if (!m_Material)
        return;

    const float length = Magnitude(frictionDirection2);
    // The current flags are read first so that only the anisotropy bit changes and the others are
    // written back as they were.
    uint32_t flags = m_Material->getFlags();
    // Short directions count as none, which also avoids dividing by zero. (0, 0, 2) is scaled to
    // (0, 0, 1) and turns the flag on, while (0, 0.05, 0) turns it off.
    if (length < 0.1f)
    {
        m_Material->setDirOfAnisotropy(PhysicsKit::Vec3{0, 0, 0});
        flags &= ~uint32_t(PhysicsKit::kAnisotropic);
    }
    else
    {
        m_Material->setDirOfAnisotropy(ToKit(frictionDirection2 / length));
        flags |= PhysicsKit::kAnisotropic;
    }
    m_Material->setFlags(flags);

    // Comes last because the copy is read back from the kit material and must include the
    // direction and flags set above.
    if (PhysicsManager* manager = GetPhysicsManagerPtr(); manager && manager->GetDefaultMaterialPtr() == this)
        CopyToDefaultMaterial();
}

void PhysicMaterial::CopyToDefaultMaterial()
{
    PhysicsKit::Scene* scene = GetMainScene();
    if (!scene || !m_Material)
        return;
    PhysicsKit::MaterialDesc desc;
    m_Material->saveToDesc(desc);
    // Loading into the existing material changes what shapes on index 0 use without touching those
    // shapes.
    if (PhysicsKit::Material* defaultMaterial = scene->getMaterialFromIndex(0))
        defaultMaterial->loadFromDesc(desc);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(PhysicMaterial)
