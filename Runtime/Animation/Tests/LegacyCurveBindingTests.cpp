// Legacy curve binding: identifiers and their table, material attributes,
// the hierarchy walk and what does not bind.
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestFixture.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

namespace
{
using Kelto::GameObject;

// For the single byte 0xFF the sum is 0 + (-1) = 0xFFFFFFFF. Its top four bits are folded in 24
// places lower, giving 0xFFFFFF0F, and are then cleared, which leaves 0x0FFFFF0F.
TEST(LegacyCurveIDTest, HashTakesBytesAsSignedAndTableNumbersFirstSeen)
{
    // 0xFF is -1 as a signed byte: an unsigned reading would give 0xFF.
    EXPECT_EQ(ElfHash("\xff"), 0x0FFFFF0Fu);
    EXPECT_EQ(ElfHash(""), 0u);
    CurveID accented("Arm/\xc3\xa9paule", 4, "m_LocalPosition", 0);
    // Holds the same text at another address, so equal hashes prove that the characters are hashed
    // and not the pointer.
    const std::string copy("Arm/\xc3\xa9paule");
    CurveID same(copy.c_str(), 4, "m_LocalPosition", 0);
    accented.CalculateHash();
    same.CalculateHash();
    EXPECT_EQ(accented.hash, same.hash);
    EXPECT_GE(accented.hash, 2u);

    LegacyCurveTable table;
    CurveID ids[] = {{"Arm", 4, "m_LocalPosition", 0},
                     {"Arm", 4, "m_LocalRotation", 0},
                     {"Arm", 23, "m_LocalPosition", 0}, // another class: another property
                     {"Arm", 4, "m_LocalPosition", 0}};
    int32_t indices[4];
    for (int i = 0; i < 4; ++i)
    {
        // The hash is a stored field, not worked out on demand, so it has to be calculated before
        // the identifier goes into the table.
        ids[i].CalculateHash();
        indices[i] = table.Insert(ids[i]);
    }
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 2);
    // The fourth identifier equals the first, so it gets number 0 back and the count stays at 3.
    EXPECT_EQ(indices[3], 0);
    EXPECT_EQ(table.GetCount(), 3);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LegacyCurveBindingTest : public LegacyAnimationTest
{
};

TEST_F(LegacyCurveBindingTest, MaterialAttributesBindTheirComponent)
{
    GameObject* gameObject = Kelto::CreateGameObject("Painted", {"Transform"});
    // Property indices are looked up by name at run time, so the expected values do not depend on
    // the order in which names were registered.
    const int32_t color = FastPropertyName("_Color").index;
    const int32_t mainTex = FastPropertyName("_MainTex").index;
    const int32_t gloss = FastPropertyName("_Glossiness").index;
    // What each attribute should give. A leading "[n]" picks the material, 0 without it. The
    // letter after the dot picks the component: "a" is 3, and of "xyz" the first letter counts.
    // Scale uses components 0 and 1 and offset starts at 2, so "offset.x" gives 2.
    struct Row
    {
        const char* attribute;
        bool binds;
        uint32_t kind;
        int32_t name;
        uint32_t component;
        intptr_t material;
    } rows[] = {
        {"[2]._Color.a", true, kBindMaterialVector, color, 3, 2},
        {"_Color.r", true, kBindMaterialVector, color, 0, 0},
        {"_Color.rx", false, 0, 0, 0, 0}, // r only as the last letter
        {"_Color.xyz", true, kBindMaterialVector, color, 0, 0},
        {"_Color.g", true, kBindMaterialVector, color, 1, 0},
        {"_Color.q", false, 0, 0, 0, 0},
        {"[1]", false, 0, 0, 0, 0},
        {"_MainTex.scale.y", true, kBindMaterialScaleOffset, mainTex, 1, 0},
        {"_MainTex.offset.x", true, kBindMaterialScaleOffset, mainTex, 2, 0},
        {"[12]._Glossiness", true, kBindMaterialFloat, gloss, 0, 12},
    };
    for (const Row& row : rows)
    {
        // Both results start with values that no row expects, so a passing check means that the
        // call wrote them.
        void* value = reinterpret_cast<void*>(1);
        uint32_t kind = 99;
        const bool bound =
            CalculateLegacyTarget(GetLegacyTypeTreeCache(), ClassID::Material, *gameObject, row.attribute, value, kind);
        EXPECT_EQ(bound, row.binds) << row.attribute;
        if (!row.binds)
        {
            EXPECT_EQ(kind, 0u) << row.attribute;
            continue;
        }
        // The kind packs three values: the low 4 bits are the kind proper, the next 24 the
        // property index and the top 4 the component. For "[2]._Color.a" the component 3 therefore
        // sits in the top bits as 0x30000000.
        EXPECT_EQ(kind & 0xF, row.kind) << row.attribute;
        EXPECT_EQ(int32_t((kind >> 4) & 0xFFFFFF), row.name) << row.attribute;
        EXPECT_EQ(kind >> 28, row.component) << row.attribute;
        // For materials the pointer carries the material's index as a plain number, so it must
        // never be dereferenced.
        EXPECT_EQ(reinterpret_cast<intptr_t>(value), row.material) << row.attribute;
    }
}

TEST_F(LegacyCurveBindingTest, BindsAgainstTheHierarchy)
{
    GameObject* root = Kelto::CreateGameObject("Body", {"Transform"});
    GameObject* arm = AddChild(*root, "Arm");
    GameObject* hand = AddChild(*arm, "Hand");
    GameObject* leg = AddChild(*root, "Leg");

    // The three arrays are read in parallel: entry i of each makes up curve i. All seven
    // combinations differ, so each gets its own number in the table and bound[i] belongs to entry
    // i.
    const char* paths[] = {"Arm/Hand", "Nowhere", "Arm", "Leg", "Leg", "", ""};
    const int32_t classes[] = {4, 4, 4, 4, 1, 1, 4};
    const char* attributes[] = {"m_LocalPosition", "m_LocalPosition", "m_LocalScale", "m_LocalRotation",
                                "m_IsActive",      "m_Layer",         "m_Unknown"};
    LegacyCurveTable table;
    for (int i = 0; i < 7; ++i)
    {
        CurveID id(paths[i], classes[i], attributes[i], 0);
        id.CalculateHash();
        table.Insert(id);
    }
    std::vector<LegacyBoundCurve> bound;
    std::vector<Transform*> affected;
    // Starts with every bit set, so a mask that the call only added to would fail the check for 11
    // below.
    int32_t mask = -1;
    BindLegacyCurves(GetLegacyTypeTreeCache(), table, *root->GetTransform(), bound, affected, mask);

    ASSERT_EQ(bound.size(), 7u);
    const uint32_t kinds[] = {kBindTransformPosition, kBindUnbound, kBindTransformScale, kBindTransformRotation,
                              kBindGameObjectActive,  kBindUnbound, kBindUnbound};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bound[size_t(i)].Kind(), kinds[i]) << paths[i] << " " << attributes[i];
    EXPECT_EQ(bound[0].target, hand->GetTransform());
    // The bound value points straight at the transform's own position, so it is valid only as long
    // as that transform lives.
    EXPECT_EQ(bound[0].value, &hand->GetTransform()->GetLocalPosition());
    EXPECT_EQ(bound[4].target, leg);
    EXPECT_EQ(bound[4].targetInstanceID, leg->GetInstanceID());
    // Arm hides Hand below it; Leg is found after Arm, depth first.
    EXPECT_EQ(affected, (std::vector<Transform*>{arm->GetTransform(), leg->GetTransform()}));
    EXPECT_EQ(mask, 1 | 2 | 8);

    // The active switch goes through the game object.
    EXPECT_TRUE(SetLegacyBoundFloat(bound[4], 0.0f));
    EXPECT_FALSE(leg->IsActive());
    // 0.5 already switches the object on, so the value is not cut down to an integer first, which
    // would give 0.
    EXPECT_TRUE(SetLegacyBoundFloat(bound[4], 0.5f));
    EXPECT_TRUE(leg->IsActive());
    // A kind that takes no float is refused with false, even though the entry has a target.
    EXPECT_FALSE(SetLegacyBoundFloat(LegacyBoundCurve{0, nullptr, kBindMaterialPPtr, 0, leg}, 1.0f));
}

TEST_F(LegacyCurveBindingTest, AMissingPathDoesNotDisturbTheNextPropertyAndDestroyedTargetsRebind)
{
    AnimationClip* clip = MakeClip("wave", kWrapLoop, 1.0f, "Nowhere");
    Vector3Curve hand;
    hand.path = "Arm";
    // A slope of 1 at both keys makes y equal to the clip time, so the expected positions can be
    // read off the clock.
    const Vector3f slope(0.0f, 1.0f, 0.0f);
    const KeyframeTpl<Vector3f> keys[] = {{0.0f, Vector3f(0.0f, 0.0f, 0.0f), slope, slope},
                                          {1.0f, Vector3f(0.0f, 1.0f, 0.0f), slope, slope}};
    hand.curve.Assign(keys, keys + 2);
    clip->GetPositionCurves().push_back(hand);
    Vector3Curve single; // one key never animates
    single.path = "";
    const KeyframeTpl<Vector3f> one[] = {{0.0f, Vector3f(0.0f, 0.0f, 5.0f)}};
    single.curve.Assign(one, one + 1);
    clip->GetScaleCurves().push_back(single);
    clip->AwakeAfterLoad(kAwakePlain);

    Animation& animation = *MakeAnimation({clip});
    // Arm joins the hierarchy only after the animation states were built, and its curve must still
    // find it.
    GameObject* arm = AddChild(*animation.GetGameObjectPtr(), "Arm");
    animation.Play("wave", Animation::kStopLayer);
    Advance(0.5);
    EXPECT_FLOAT_EQ(arm->GetTransform()->GetLocalPosition().y, 0.5f);
    // The single key asks for a z scale of 5, so 1 shows that the curve was left out.
    EXPECT_EQ(animation.GetGameObjectPtr()->GetTransform()->GetLocalScale().z, 1.0f);

    // A destroyed target rebinds in the next sample; a new Arm animates.
    Kelto::DestroyGameObjectHierarchy(*arm);
    // From here on arm points to a destroyed object. The new child has the same name, so the same
    // path leads to it.
    GameObject* newArm = AddChild(*animation.GetGameObjectPtr(), "Arm");
    Advance(0.25);
    // The clock stands at 0.5 + 0.25 = 0.75, so playback went on from where it was and did not
    // restart with the new target.
    EXPECT_FLOAT_EQ(newArm->GetTransform()->GetLocalPosition().y, 0.75f);
}
} // namespace
