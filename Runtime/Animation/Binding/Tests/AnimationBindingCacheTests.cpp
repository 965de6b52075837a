// The binding cache: hashes, path tables, resolution of every binding kind
// (tables per class, custom bindings, the game object's active state) and
// writes through bound curves.
#include "Runtime/Animation/Binding/Tests/BindingTestFixture.h"

#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Objects/ClassIDs.h"

#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Gives the expected hash straight from zlib, so the tests compare Crc32 with an independent
// implementation and not with itself. The length is passed explicitly, so the text needs no
// terminator.
uint32_t ZlibCrc(const std::string& text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// Expects a path that is already hashed, but hashes the attribute name itself. The script and the
// isPPtrCurve flag keep their defaults; a test that needs a reference or script binding sets them
// on the result.
GenericBinding FloatBinding(uint32_t path, int32_t classID, const char* attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = path;
    // The binding stores 16 bits, so a class ID above 65535 would be cut off and name another
    // class.
    binding.classID = uint16_t(classID);
    binding.attribute = Crc32(attribute);
    binding.customType = customType;
    return binding;
}

TEST(AnimationHashTest, PathAndFieldHashesAreZlibsCrc32)
{
    // The last text starts with two bytes above 0x7F. A hash that took them as signed characters
    // would agree with zlib on the plain ASCII names and fail only here.
    for (const char* text : {"", "m_IsActive", "Hips/Spine/Head", "m_Color.r", "\xc3\xa9paule"})
        EXPECT_EQ(Crc32(text), ZlibCrc(text)) << text;
    // Built one name at a time, as the hierarchy walk does.
    uint32_t state = Crc32Append(kCrc32Initial, "Hips");
    // The separator is appended like any other text, and the running state is finished only once,
    // at the end. A walk can therefore keep a parent's unfinished state and continue it for each
    // child without hashing the whole path again.
    state = Crc32Append(Crc32Append(state, "/"), "Spine");
    EXPECT_EQ(Crc32Finish(state), ZlibCrc("Hips/Spine"));
}

// Two branches and a pair of namesakes fix the order of the entries: root, Hips, Hips/Spine, then
// both Twins. A breadth-first walk would put the first Twin before Spine.
TEST_F(BindingTest, PathTableHashesEveryTransformDepthFirst)
{
    Kelto::GameObject& root = Make("Root");
    Kelto::GameObject& hips = Make("Hips", &T(root));
    Kelto::GameObject& spine = Make("Spine", &T(hips));
    Kelto::GameObject& twinA = Make("Twin", &T(root));
    Kelto::GameObject& twinB = Make("Twin", &T(root));
    TransformPathTable table;
    BuildTransformPathTable(T(root), kCrc32Initial, table, nullptr, true);
    ASSERT_EQ(table.size(), 5u);
    // The root's own name belongs to no path, so nothing is appended for it and its hash is 0. The
    // first level starts with the bare name, without a leading slash.
    EXPECT_EQ(table[0].pathHash, 0u);
    EXPECT_EQ(table[0].transform, &T(root));
    EXPECT_EQ(table[1].pathHash, ZlibCrc("Hips"));
    EXPECT_EQ(table[2].pathHash, ZlibCrc("Hips/Spine"));
    EXPECT_EQ(table[2].transform, &T(spine));
    // Siblings of the same name can't be told apart by hash, and both stay in the table. The
    // lookup must then give the first in hierarchy order, so a binding to this path reaches twinA
    // and not twinB.
    EXPECT_EQ(table[3].pathHash, table[4].pathHash);
    EXPECT_EQ(FindPathEntry(table, ZlibCrc("Twin"))->transform, &T(twinA));
    EXPECT_NE(&T(twinA), &T(twinB));
    EXPECT_EQ(table[1].skeletonIndex, -1);
}

// Each row checks the returned kind, the curve's target type and its raw pointer. A refusal is −1
// with the curve still unbound. The animator parameter is the exception: it returns a float kind
// although its curve stays unbound, so a caller can't take a valid kind as proof of a target.
TEST_F(BindingTest, ResolutionCases)
{
    Kelto::GameObject& root = Make("Root", nullptr, {"AnimatedFields"});
    Kelto::GameObject& child = Make("Child", &T(root), {"AnimatedFields"});
    // The expected pointers in the table are addresses inside this one component on the child; the
    // root's component of the same class must never be picked in its place.
    auto& fields = *static_cast<AnimatedFields*>(child.QueryComponentExactClass(AnimatedFields::kClassID));
    const uint32_t childPath = ZlibCrc("Child");
    const int32_t kFields = AnimatedFields::kClassID;
    struct Case
    {
        const char* what;
        GenericBinding binding;
        // The object whose transform is handed to the cache. Binding doesn't search the hierarchy;
        // the caller has already found the transform.
        Kelto::GameObject* at;
        int32_t result;
        uint32_t boundType;
        // Null for a refused binding, but also for the active state, which is reached through the
        // game object and has no field address.
        void* pointer;
    };
    GenericBinding reference = FloatBinding(childPath, kFields, "m_Speed");
    reference.isPPtrCurve = 1;
    GenericBinding notAScript = FloatBinding(childPath, ClassID::ScriptBehaviour, "m_Speed");
    notAScript.script = PPtr<Object>(&fields); // names an object that is no script asset
    const Case cases[] = {
        {"float field", FloatBinding(childPath, kFields, "m_Speed"), &child, kBindingValueFloat, kBoundFloat,
         &fields.speed},
        {"nested float", FloatBinding(childPath, kFields, "m_Color.g"), &child, kBindingValueFloat, kBoundFloat,
         &fields.color.g},
        {"bool field", FloatBinding(childPath, kFields, "m_Visible"), &child, kBindingValueBool, kBoundBoolByte,
         &fields.visible},
        {"byte flagged as bool", FloatBinding(childPath, kFields, "m_ShownAsBool"), &child, kBindingValueBool,
         kBoundBoolByte, &fields.shownAsBool},
        {"plain byte", FloatBinding(childPath, kFields, "m_PlainByte"), &child, -1, kUnbound, nullptr},
        {"not animatable float", FloatBinding(childPath, kFields, "m_Hidden"), &child, -1, kUnbound, nullptr},
        {"int field", FloatBinding(childPath, kFields, "m_Count"), &child, -1, kUnbound, nullptr},
        {"missing component", FloatBinding(childPath, ClassID::MeshRenderer, "m_Enabled"), &child, -1, kUnbound,
         nullptr},
        {"reference binding on a plain class", reference, &child, -1, kUnbound, nullptr},
        {"active state of the root", FloatBinding(0, ClassID::GameObject, "m_IsActive"), &root, -1, kUnbound,
         nullptr},
        {"active state one level down", FloatBinding(childPath, ClassID::GameObject, "m_IsActive"), &child,
         kBindingValueBool, kBoundGameObjectActive, nullptr},
        {"other game object field", FloatBinding(childPath, ClassID::GameObject, "m_Layer"), &child, -1, kUnbound,
         nullptr},
        {"animator parameter", FloatBinding(childPath, ClassID::Animator, "Speed"), &child, kBindingValueFloat,
         kUnbound, nullptr},
        {"script that is no script asset", notAScript, &child, -1, kUnbound, nullptr},
        {"class ID past the tables", FloatBinding(childPath, 240, "m_Speed"), &child, -1, kUnbound, nullptr},
        {"custom type without binding", FloatBinding(childPath, kFields, "m_Speed", 23), &child, -1, kUnbound,
         nullptr},
    };
    for (const Case& c : cases)
    {
        // A fresh curve for each row, so that a refused binding can't pass or fail on what the row
        // before it left behind.
        BoundCurve bound;
        // The binding's own flag chooses the entry point, so the reference row goes through
        // BindReference with the attribute that succeeds as a float.
        const int32_t result = c.binding.isPPtrCurve != 0 ? Cache().BindReference(c.binding, T(*c.at), bound)
                                                          : Cache().BindFloat(c.binding, T(*c.at), bound);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(bound.targetType, c.boundType) << c.what;
        EXPECT_EQ(bound.targetPtr, c.pointer) << c.what;
        // The active state targets the game object itself; the other bound rows target the
        // component that holds the field.
        if (c.boundType == kBoundGameObjectActive)
        {
            EXPECT_EQ(bound.targetObject, &child) << c.what;
        }
        else if (c.boundType != kUnbound)
        {
            EXPECT_EQ(bound.targetObject, &fields) << c.what;
        }
    }
    // Every field above resolved through one table, built once.
    const AnimatablePropertyTable* table = Cache().GetClassTable(kFields);
    // The plain byte, the int and the float that is not animatable were asked for above and
    // refused; they must not appear in the count either.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 5u); // speed, visible, shown-as-bool, color.r, color.g
    BoundCurve again;
    EXPECT_EQ(Cache().BindFloat(FloatBinding(childPath, kFields, "m_Speed"), T(child), again), kBindingValueFloat);
    EXPECT_EQ(again.targetPtr, &fields.speed);
    EXPECT_EQ(Cache().GetClassTable(kFields), table);
}

TEST_F(BindingTest, DerivedRenderersEachBindThroughTheirOwnTable)
{
    // Both bound under class 25: a table shared by class ID would take the
    // first renderer's layout for the second.
    Kelto::GameObject& root = Make("Root");
    Make("Plain", &T(root), {"MeshRenderer"});
    Kelto::GameObject& skinned = Make("Skinned", &T(root), {"SkinnedMeshRenderer"});
    auto& skinnedRenderer = *skinned.QueryComponent<SkinnedMeshRenderer>();
    TransformPathTable paths;
    BuildTransformPathTable(T(root), kCrc32Initial, paths, nullptr, true);
    struct Case
    {
        const char* path;
        const char* attribute;
        int32_t result;
    };
    // The rows name the base class, while the field set depends on the component actually found.
    // The last two rows ask for the same field on both renderers and must get different answers.
    const Case cases[] = {
        {"Plain", "m_UseLightProbes", kBindingValueBool},
        {"Skinned", "m_UseLightProbes", kBindingValueBool},
        {"Skinned", "m_UpdateWhenOffscreen", kBindingValueBool}, // only the skinned layout has it
        {"Plain", "m_UpdateWhenOffscreen", -1},
    };
    for (const Case& c : cases)
    {
        BoundCurve bound;
        Transform& target = *FindPathEntry(paths, ZlibCrc(c.path))->transform;
        EXPECT_EQ(Cache().BindFloat(FloatBinding(ZlibCrc(c.path), ClassID::Renderer, c.attribute), target, bound),
                  c.result)
            << c.path << " " << c.attribute;
        // A refused curve has no target, so there is nothing to write or read back.
        if (c.result == -1)
            continue;
        EXPECT_EQ(bound.targetType, kBoundBoolByte);
        // Reading back through the same curve would succeed even at a wrong offset. The getter
        // checked after the loop proves that the skinned renderer's write reached the real field.
        SetBoundFloat(bound, 1.0f);
        EXPECT_EQ(GetBoundFloat(bound), 1.0f);
    }
    EXPECT_TRUE(skinnedRenderer.GetUpdateWhenOffscreen());
    EXPECT_NE(Cache().GetClassTable(ClassID::MeshRenderer), nullptr);
    EXPECT_NE(Cache().GetClassTable(ClassID::SkinnedMeshRenderer), nullptr);
    // Tables are kept under the class of the component found. The base class is only named by the
    // bindings and gets no table of its own.
    EXPECT_EQ(Cache().GetClassTable(ClassID::Renderer), nullptr);

    // A blend shape of a renderer without a mesh: the custom binding refuses
    // and the caller's curve stays as it was.
    BoundCurve untouched;
    // Set beforehand as a marker: a default curve holds no target, so without it a refusal that
    // cleared or partly filled the curve would go unnoticed.
    untouched.targetObject = &skinnedRenderer;
    GenericBinding shape = FloatBinding(ZlibCrc("Skinned"), ClassID::SkinnedMeshRenderer, "shape0", 20);
    EXPECT_EQ(Cache().BindFloat(shape, T(skinned), untouched), -1);
    EXPECT_EQ(untouched.targetType, kUnbound);
    EXPECT_EQ(untouched.targetObject, &skinnedRenderer);
}

TEST_F(BindingTest, WritesThroughBoundCurves)
{
    Kelto::GameObject& root = Make("Root");
    Kelto::GameObject& child = Make("Child", &T(root), {"AnimatedFields"});
    Kelto::GameObject& other = Make("Other", &T(root), {"AnimatedFields"});
    auto& fields = *static_cast<AnimatedFields*>(child.QueryComponentExactClass(AnimatedFields::kClassID));
    auto& otherFields = *static_cast<AnimatedFields*>(other.QueryComponentExactClass(AnimatedFields::kClassID));
    BoundCurve visible, speed, otherSpeed, active, unbound;
    // The path numbers 1, 2 and 3 are arbitrary, because the transform is passed in directly.
    Cache().BindFloat(FloatBinding(1, AnimatedFields::kClassID, "m_Visible"), T(child), visible);
    Cache().BindFloat(FloatBinding(1, AnimatedFields::kClassID, "m_Speed"), T(child), speed);
    Cache().BindFloat(FloatBinding(2, AnimatedFields::kClassID, "m_Speed"), T(other), otherSpeed);
    Cache().BindFloat(FloatBinding(3, ClassID::GameObject, "m_IsActive"), T(other), active);

    // The boolean meaning of a float, and a change reported once.
    struct Row
    {
        float value;
        uint8_t stored;
        bool changed;
    };
    // The rows depend on their order, since each change is judged against the value the row before
    // it stored. The sign doesn't matter: −0.002 is true. The value 0.001 itself is still false,
    // so the limit is exclusive.
    const Row rows[] = {{0.0005f, 0, false}, {-0.002f, 1, true}, {-0.002f, 1, false}, {0.001f, 0, true}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(SetBoundFloat(visible, row.value), row.changed) << row.value;
        EXPECT_EQ(uint8_t(fields.visible), row.stored) << row.value;
    }
    EXPECT_TRUE(SetBoundFloat(speed, 2.5f));
    EXPECT_FALSE(SetBoundFloat(speed, 2.5f));
    // NaN is unequal even to itself, so writing it again counts as a change again. It also leaves
    // the speed at NaN, which makes the 1.0 written in the pass below a real change.
    EXPECT_TRUE(SetBoundFloat(speed, std::nanf("")));
    EXPECT_TRUE(SetBoundFloat(speed, std::nanf("")));

    // One pass: each object told once per run of its changed curves;
    // unbound curves and the active state (never a change) are skipped.
    const BoundCurve curves[] = {speed, visible, unbound, otherSpeed, active, speed};
    const float values[] = {1.0f, 1.0f, 9.0f, 3.0f, 0.0f, 1.0f};
    fields.animatedWakeUps = 0;
    WriteFloatValues(curves, 6, values);
    EXPECT_EQ(fields.animatedWakeUps, 1);
    EXPECT_EQ(otherFields.animatedWakeUps, 1);
    EXPECT_EQ(otherFields.speed, 3.0f);
    // The active state is written although it reports no change: value 4 is 0 and switches the
    // object off.
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(GetBoundFloat(active), 0.0f);
    WriteFloatValues(curves, 6, values); // nothing changes: nobody told
    EXPECT_EQ(fields.animatedWakeUps, 1);
}

// A custom binding of the test fields: attribute 1 is the speed.
class SpeedBinding final : public IAnimationBinding
{
public:
    // Relies on BindToTarget having stored the address of a float; there is no check here.
    float ReadFloat(const BoundCurve& bound) const override { return *static_cast<float*>(bound.targetPtr); }
    void WriteFloat(const BoundCurve& bound, float value) const override { *static_cast<float*>(bound.targetPtr) = value; }
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    bool MakeBinding(const std::string&, bool, GenericBinding&) const override { return false; }
    // Gets the component the cache has found and answers with the value kind, or −1 to refuse. On
    // refusal it returns before touching the curve. The cast holds because the test registers this
    // binding for AnimatedFields only.
    int32_t BindToTarget(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        if (binding.attribute != 1)
            return -1;
        // Only the address is set here. The type, the custom binding and the target object that
        // the test expects are filled in by the cache.
        bound.targetPtr = &static_cast<AnimatedFields&>(target).speed;
        return kBindingValueFloat;
    }
};

TEST_F(BindingTest, CustomBindingsResolveThroughTheirTypesSlot)
{
    SpeedBinding speedBinding;
    Cache().RegisterCustomBinding(AnimatedFields::kClassID, 23, &speedBinding);
    Kelto::GameObject& root = Make("Root");
    Kelto::GameObject& child = Make("Child", &T(root), {"AnimatedFields"});
    auto& fields = *static_cast<AnimatedFields*>(child.QueryComponentExactClass(AnimatedFields::kClassID));
    GenericBinding binding = FloatBinding(1, AnimatedFields::kClassID, "", 23);
    // Replaces the name hash: for this binding the attribute is a plain number that the binding
    // interprets itself.
    binding.attribute = 1;
    BoundCurve bound;
    EXPECT_EQ(Cache().BindFloat(binding, T(child), bound), kBindingValueFloat);
    EXPECT_EQ(bound.targetType, 23u);
    EXPECT_EQ(bound.customBinding, &speedBinding);
    EXPECT_EQ(bound.targetObject, &fields);
    // Written through the binding, which reports no change: nobody is told.
    fields.animatedWakeUps = 0;
    const float value = 4.0f;
    WriteFloatValues(&bound, 1, &value);
    EXPECT_EQ(fields.speed, 4.0f);
    EXPECT_EQ(GetBoundFloat(bound), 4.0f);
    EXPECT_EQ(fields.animatedWakeUps, 0);
    binding.attribute = 2;
    BoundCurve refused;
    EXPECT_EQ(Cache().BindFloat(binding, T(child), refused), -1);
    // A refusal by the binding must not leave the curve marked with type 23, or later writes would
    // go through it without an address.
    EXPECT_EQ(refused.targetType, kUnbound);
    // The binding is a local of this test. Left registered, slot 23 would point to a destroyed
    // object, and the row in ResolutionCases that expects this type to have no binding could fail.
    UnregisterCustomAnimationBinding(AnimatedFields::kClassID, &speedBinding);
    EXPECT_EQ(GetCustomAnimationBindingOfType(23), nullptr);
}

TEST(PropertyTableTest, LookupHitsExactHashesAndChecksTheKind)
{
    // Given out of order on purpose; the table has to sort them by hash. The last number of the
    // reference entry, 28, is what a successful reference lookup returns.
    std::vector<AnimatablePropertyEntry> entries = {
        {0xF0000000u, 8, kBoundFloat, -1}, // above 2^31: sorted as unsigned
        {0x10u, 0, kBoundBoolByte, -1},
        {0x20u, 16, kBoundScriptReference, 28},
    };
    AnimatablePropertyTable* table = CreatePropertyTable(114, &entries, entries);
    ASSERT_EQ(table->count, 3u);
    EXPECT_EQ(table->entries[0].attributeHash, 0x10u);
    // Compared as signed numbers, 0xF0000000 would be negative and come first.
    EXPECT_EQ(table->entries[2].attributeHash, 0xF0000000u);
    // Raw memory is enough as the instance: the test only compares addresses formed from its start
    // and an entry's offset, and never reads a field.
    alignas(16) uint8_t instance[32] = {};
    struct Case
    {
        uint32_t hash;
        uint8_t reference;
        int32_t result;
        int32_t offset; // −1 cleared
    };
    // A hash that matches is not enough, because the kind of binding must fit the field too. The
    // last row, 0x11, lies between two stored hashes, so a search that settled for the nearest
    // entry would be caught.
    const Case cases[] = {{0xF0000000u, 0, kBindingValueFloat, 8}, {0x10u, 0, kBindingValueBool, 0},
                          {0x20u, 1, 28, 16},
                          {0x20u, 0, -1, -1}, // float binding on a reference field
                          {0x10u, 1, -1, -1}, // reference binding on a bool
                          {0x11u, 0, -1, -1}};
    for (const Case& c : cases)
    {
        GenericBinding binding;
        binding.attribute = c.hash;
        binding.isPPtrCurve = c.reference;
        BoundCurve bound;
        EXPECT_EQ(LookupProperty(*table, binding, instance, nullptr, bound), c.result) << c.hash;
        // For example, 0xF0000000 has offset 8 and must give instance + 8.
        EXPECT_EQ(bound.targetPtr, c.offset < 0 ? nullptr : instance + c.offset) << c.hash;
    }
    DestroyPropertyTable(table);
}
} // namespace
