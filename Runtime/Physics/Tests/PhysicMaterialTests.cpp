// Physic materials in the kit: clamped bounce, anisotropy, the default
// material's index 0.
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/PhysicMaterial.h"

#include "Platform/PhysicsKit/Material.h"
#include "Platform/PhysicsKit/Scene.h"

namespace
{
// Sets fields on physic materials, awakes them and reads the kit materials back, since the fields
// reach the kit only through an awake.
PhysicMaterial& NewMaterial()
{
    auto* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID::PhysicMaterial, 0, kMemBaseObject, kRegisterNow));
    material->ResetToDefaults();
    return *material;
}

PhysicsKit::MaterialDesc KitDesc(const PhysicsKit::Material& material)
{
    PhysicsKit::MaterialDesc desc;
    material.saveToDesc(desc);
    return desc;
}

TEST_F(PhysicsTest, BouncinessIsClampedForTheKitButKept)
{
    PhysicMaterial& material = NewMaterial();
    material.bounciness = 1.5f;
    material.AwakeAfterLoad(kAwakePlain);
    ASSERT_NE(material.GetKitMaterial(), nullptr);
    EXPECT_EQ(KitDesc(*material.GetKitMaterial()).restitution, 1.0f);
    EXPECT_EQ(material.bounciness, 1.5f);
    // A new material's default friction, which the clamping of the bounce leaves alone.
    EXPECT_EQ(KitDesc(*material.GetKitMaterial()).dynamicFriction, 0.4f);
}

TEST_F(PhysicsTest, AShortAnisotropyDirectionTurnsAnisotropyOff)
{
    struct Row
    {
        Vector3f direction;
        Vector3f kitDirection;
        bool anisotropic;
    };
    // A length of 0.05 counts as no direction and reaches the kit as zero, while 3 is normalized
    // to 1.
    const Row rows[] = {{{0, 0.05f, 0}, {0, 0, 0}, false}, {{0, 3, 0}, {0, 1, 0}, true}, {{0, 0, 0}, {0, 0, 0}, false}};
    PhysicMaterial& material = NewMaterial();
    for (const Row& row : rows)
    {
        // The rows share one material, so the last also shows that the flag set by the second is
        // cleared again.
        material.frictionDirection2 = row.direction;
        material.AwakeAfterLoad(kAwakePlain);
        const PhysicsKit::Vec3 d = material.GetKitMaterial()->getDirOfAnisotropy();
        EXPECT_EQ(Vector3f(d.x, d.y, d.z), row.kitDirection);
        EXPECT_EQ((material.GetKitMaterial()->getFlags() & PhysicsKit::kAnisotropic) != 0, row.anisotropic);
    }
}

TEST_F(PhysicsTest, TheDefaultMaterialFollowsItsMaterialWhenReAwoken)
{
    PhysicMaterial& material = NewMaterial();
    material.dynamicFriction = 0.125f;
    material.AwakeAfterLoad(kAwakePlain);
    Manager().SetDefaultMaterial(PPtr<PhysicMaterial>(&material));
    // Fetched once and read after both awakes, so the new friction must arrive in this same kit
    // material.
    PhysicsKit::Material& index0 = *GetMainScene()->getMaterialFromIndex(0);
    EXPECT_EQ(KitDesc(index0).dynamicFriction, 0.125f);
    // Both frictions, 0.125 and 0.875, are exact in binary, which allows comparing without
    // tolerance.
    material.dynamicFriction = 0.875f;
    EXPECT_EQ(KitDesc(index0).dynamicFriction, 0.125f) << "fields reach the kit only when re-awoken";
    material.AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(KitDesc(index0).dynamicFriction, 0.875f);
    // Destroying the material frees its kit material.
    const uint32_t count = GetMainScene()->getNbMaterials();
    DestroySingleObject(&material);
    // Exactly one less: only this material's kit counterpart goes, even though it was set as the
    // default.
    EXPECT_EQ(GetMainScene()->getNbMaterials(), count - 1);
}
} // namespace
