// Set bindings: merging clips' bindings into one value layout, constant
// transform bindings, per-clip curve maps, layer masks, parameters.
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Binding/Tests/BindingTestFixture.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Memory/VorlixAllocator.h"

#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Values/GraphValueNames.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Objects/ClassIDs.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using vorlix::kNoCurve;
using vorlix::ValueType;

// Holds one controller and one set at a time. Controller() must run before Build(), which passes
// on whatever m_Controller holds. A second call of either overwrites the pointer, so the earlier
// object has to be destroyed first.
class SetBindingsTest : public BindingTest
{
protected:
    void TearDown() override
    {
        // The set was built from the controller, so it is destroyed before it, and both go before
        // the base fixture is torn down.
        DestroyAnimationSetBindings(m_Set, m_Allocator);
        vorlix::DestroyControllerConstant(m_Controller, m_Allocator);
        BindingTest::TearDown();
    }

    // Two layers over no state machine, one float parameter "Speed"; layer 1
    // masks the given paths with their weights.
    vorlix::ControllerConstant& Controller(const std::vector<vorlix::SkeletonMaskElement>& layer1Mask = {})
    {
        vorlix::builder::ControllerDesc desc;
        desc.layers.resize(2);
        desc.parameters.push_back({Crc32("Speed"), ValueType::Float});
        m_Controller = vorlix::builder::BuildController(desc, m_Allocator);
        // An empty list means that layer 1 gets no mask at all, not a mask that drops everything.
        if (!layer1Mask.empty())
        {
            auto* mask = vorlix::memory::Construct<vorlix::SkeletonMask>(m_Allocator);
            // The mask and its elements come from the same allocator that TearDown uses to destroy
            // the controller they are attached to.
            auto* elements = vorlix::memory::ConstructArray<vorlix::SkeletonMaskElement>(m_Allocator, layer1Mask.size());
            std::copy(layer1Mask.begin(), layer1Mask.end(), elements);
            mask->m_Count = uint32_t(layer1Mask.size());
            mask->m_Data.Set(elements);
            m_Controller->m_LayerArray.Get()[1]->m_SkeletonMask.Set(mask);
        }
        return *m_Controller;
    }

    AnimationSetBindings& Build(const std::vector<AnimationClip*>& clips)
    {
        std::vector<int32_t> ids;
        // A null clip becomes instance ID 0 and keeps its place in the list, so the clips after it
        // keep their numbers.
        for (AnimationClip* clip : clips)
            ids.push_back(clip != nullptr ? clip->GetInstanceID() : 0);
        m_Set = CreateAnimationSetBindings(m_Controller, ids, m_Allocator);
        return *m_Set;
    }

    // A missing map becomes an empty vector, so the comparison fails with a readable message where
    // reading through null would crash. The count must be the set's number of values of that type.
    static std::vector<uint16_t> Map(const uint16_t* map, size_t count)
    {
        return map != nullptr ? std::vector<uint16_t>(map, map + count) : std::vector<uint16_t>();
    }

    vorlix::memory::VorlixAllocator m_Allocator{kMemAnimation};
    vorlix::ControllerConstant* m_Controller = nullptr;
    AnimationSetBindings* m_Set = nullptr;
};

// Curves are numbered through a clip's bindings in order, animated ones first. In A, p1 takes
// curves 0 to 2, the float 3, p2 4 to 6 and p3 7 to 10. In B, p2 takes 0 to 2, p3 3 to 6 and p4 7
// to 9. The maps below follow from these numbers.
TEST_F(SetBindingsTest, MergesClipsIntoOneLayoutWithConstantTransformsLast)
{
    const uint32_t p1 = 11, p2 = 22, p3 = 33, p4 = 44, field = Crc32("m_Speed");
    // A: p1 position animated, a float animated; p2 position and p3 rotation constant.
    AnimationClip* a = NewSetTestClip(4, {1, 2, 3, 0, 0, 0, 1},
                                      {TransformBindingOf(p1, 1), FloatBindingOf(p1, 7, field),
                                       TransformBindingOf(p2, 1), TransformBindingOf(p3, 2)});
    // B: p2 position animated; p3 rotation with A's constants, p4 scale constant.
    AnimationClip* b = NewSetTestClip(3, {0, 0, 0, 1, 1, 1, 1},
                                      {TransformBindingOf(p2, 1), TransformBindingOf(p3, 2), TransformBindingOf(p4, 3)});
    Controller({{p1, 1.0f}, {p3, 0.0f}});
    AnimationSetBindings& set = Build({a, nullptr, b});

    ASSERT_EQ(set.transformBindingCount, 4u);
    const uint32_t expectedTransforms[4][2] = {{p1, 1}, {p2, 1}, {p3, 2}, {p4, 3}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(set.transformBindings[i].path, expectedTransforms[i][0]) << i;
        EXPECT_EQ(set.transformBindings[i].attribute, expectedTransforms[i][1]) << i;
    }
    EXPECT_EQ(set.animatedTransformCount, 2u); // p2: constant in A but animated in B
    // The rotation of p3 is stored once for both clips, followed by the scale of p4. A's constants
    // 1, 2, 3 for p2 are absent because that binding counts as animated. B alone binds p4, and
    // being missing from A doesn't make it animated.
    EXPECT_EQ(std::vector<float>(set.constantValues, set.constantValues + set.constantValueCount),
              (std::vector<float>{0, 0, 0, 1, 1, 1, 1}));
    ASSERT_EQ(set.floatBindingCount, 1u);
    EXPECT_EQ(set.floatBindings[0].attribute, field);
    EXPECT_EQ(set.referenceBindingCount, 0u);

    const vorlix::ControllerClipSet& clipSet = *set.animationSet;
    ASSERT_EQ(clipSet.m_ClipCount, 3u);
    EXPECT_EQ(clipSet.m_IntegerValueStride, 4);
    const vorlix::ValueArrayConstant& values = *clipSet.m_DynamicValues;
    ASSERT_EQ(values.m_Count, 5u);
    // Each row is ID, type and index. The ID is the attribute for the float and the path for a
    // transform value. The index counts within one type, so p2, the second position, has 1 while
    // p3, the first rotation, starts at 0 again.
    const uint32_t expectedValues[5][3] = {{field, 1, 0}, {p1, 6, 0}, {p2, 6, 1}, {p3, 7, 0}, {p4, 8, 0}};
    for (uint32_t v = 0; v < 5; ++v)
    {
        EXPECT_EQ(values.m_ValueArray.Get()[v].m_ID, expectedValues[v][0]) << v;
        EXPECT_EQ(values.m_ValueArray.Get()[v].m_Type, expectedValues[v][1]) << v;
        EXPECT_EQ(values.m_ValueArray.Get()[v].m_Index, expectedValues[v][2]) << v;
    }

    // Curve maps per clip: positions, rotations, scales, floats; used curves.
    struct Row
    {
        const char* clip;
        const vorlix::ClipSetEntry& entry;
        std::vector<uint16_t> positions, rotations, scales, floats;
        int32_t used;
    };
    // The used count ends after the last curve that feeds an animated value. A needs p2's curves 4
    // to 6, hence 7; B needs only 0 to 2, hence 3. The constant rotations and scale still appear
    // in the maps, at 7, 3 and 7, but don't raise the count.
    const Row rows[] = {
        {"A", clipSet.m_Entries[0], {0, 4}, {7}, {kNoCurve}, {3}, 7},
        {"B", clipSet.m_Entries[2], {kNoCurve, 0}, {3}, {7}, {kNoCurve}, 3},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(Map(row.entry.m_PositionIndices, 2), row.positions) << row.clip;
        EXPECT_EQ(Map(row.entry.m_RotationIndices, 1), row.rotations) << row.clip;
        EXPECT_EQ(Map(row.entry.m_ScaleIndices, 1), row.scales) << row.clip;
        EXPECT_EQ(Map(row.entry.m_FloatIndices, 1), row.floats) << row.clip;
        EXPECT_EQ(row.entry.m_IntIndices, nullptr) << row.clip;
        EXPECT_EQ(row.entry.m_UsedCurveCount, row.used) << row.clip;
    }
    EXPECT_EQ(clipSet.m_Entries[0].m_ClipIndex, 0);
    EXPECT_EQ(clipSet.m_Entries[1].m_Clip, nullptr); // no clip: an empty entry
    EXPECT_EQ(clipSet.m_Entries[1].m_PositionIndices, nullptr);
    // B keeps its position in the list passed in; the empty entry before it is not closed up.
    EXPECT_EQ(clipSet.m_Entries[2].m_ClipIndex, 2);

    // Layer 0 has no mask: everything. Layer 1 keeps floats, p1 (weight 1),
    // and drops p3 (weight 0) and unlisted p2 and p4.
    const vorlix::ValueArrayMask& all = *clipSet.m_LayerMasks[0];
    const vorlix::ValueArrayMask& masked = *clipSet.m_LayerMasks[1];
    // Masks are indexed per type, like m_Index above: position 0 is p1 and position 1 is p2.
    EXPECT_TRUE(all.m_PositionValues.Get()[0] && all.m_PositionValues.Get()[1] && all.m_QuaternionValues.Get()[0] &&
                all.m_ScaleValues.Get()[0] && all.m_FloatValues.Get()[0]);
    EXPECT_TRUE(masked.m_FloatValues.Get()[0]);
    EXPECT_TRUE(masked.m_PositionValues.Get()[0]);
    EXPECT_FALSE(masked.m_PositionValues.Get()[1]);
    EXPECT_FALSE(masked.m_QuaternionValues.Get()[0]);
    EXPECT_FALSE(masked.m_ScaleValues.Get()[0]);
}

TEST_F(SetBindingsTest, ConstantsThatDifferOrLieOutsideTheClipAreAnimated)
{
    // The same rotation constant in both clips but for one bit; a scale whose
    // constants lie past the end of the clip's constant data.
    AnimationClip* a = NewSetTestClip(0, {0, 0, 0, 1}, {TransformBindingOf(5, 2)});
    // Zero and −0.0f are equal as floats, so only a comparison of bits finds the two rotations
    // different. The scale needs constants 4 to 6, but the data has five values and ends after
    // number 4.
    AnimationClip* b = NewSetTestClip(0, {0, 0, -0.0f, 1, 2}, {TransformBindingOf(5, 2), TransformBindingOf(6, 3)});
    Controller();
    AnimationSetBindings& set = Build({a, b});
    EXPECT_EQ(set.transformBindingCount, 2u);
    EXPECT_EQ(set.animatedTransformCount, 2u);
    // With both bindings treated as animated, no constant is left to store.
    EXPECT_EQ(set.constantValueCount, 0u);
    // The scale's curves are not in B: no curve feeds it.
    EXPECT_EQ(set.animationSet->m_Entries[1].m_ScaleIndices[0], kNoCurve);
    // Only the scale loses its curves; the rotation of the same clip still reads from curve 0.
    EXPECT_EQ(set.animationSet->m_Entries[1].m_RotationIndices[0], 0);
}

TEST_F(SetBindingsTest, AnimatorCurvesDriveParametersAndGravity)
{
    // Gravity is addressed by the ID of a built-in graph value and is no controller parameter, so
    // the parameter count below stays 1.
    const uint32_t gravity = vorlix::GetGraphValueID(vorlix::kGravityWeightGraphValue);
    GenericBinding reference = FloatBindingOf(3, 7, Crc32("m_Sprite"));
    reference.isPPtrCurve = 1;
    AnimationClip* clip = NewSetTestClip(5, {},
                                         {FloatBindingOf(0, ClassID::Animator, Crc32("Unknown")),
                                          FloatBindingOf(0, ClassID::Animator, Crc32("Speed")),
                                          FloatBindingOf(0, ClassID::Animator, Crc32("Ik"), 8), reference,
                                          FloatBindingOf(0, ClassID::Animator, gravity)});
    // The list needs some object with an instance ID, and the clip itself will do. Its ID is the
    // single four-byte entry expected in the integer table.
    clip->GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>(clip));
    Controller();
    AnimationSetBindings& set = Build({clip});
    // The animator binding of custom type 8 takes no value.
    ASSERT_EQ(set.floatBindingCount, 3u);
    ASSERT_EQ(set.referenceBindingCount, 1u);
    const vorlix::ControllerClipSet& clipSet = *set.animationSet;
    ASSERT_EQ(clipSet.m_ParameterCount, 1u);
    const int32_t speed = clipSet.m_ParameterMap[0];
    // Checked before use as an index, since a negative number would read in front of the bindings.
    ASSERT_GE(speed, 0);
    EXPECT_EQ(set.floatBindings[speed].attribute, Crc32("Speed"));
    ASSERT_GE(clipSet.m_GravityWeightIndex, 0);
    EXPECT_EQ(set.floatBindings[clipSet.m_GravityWeightIndex].attribute, gravity);
    // Curve 2 (the animator binding) feeds nothing; the reference reads the
    // clip's object list.
    const vorlix::ClipSetEntry& entry = clipSet.m_Entries[0];
    // The binding of custom type 8 takes no value but still occupies curve 2, so the reference is
    // at curve 3 and gravity at 4.
    EXPECT_EQ(entry.m_IntIndices[0], 3);
    EXPECT_EQ(entry.m_IntegerValueTableSize, 4u);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(entry.m_IntegerValueTable), clip->GetInstanceID());
    std::vector<uint16_t> floats(entry.m_FloatIndices, entry.m_FloatIndices + 3);
    // Sorted because the test makes no claim about the order in which the set lays out its float
    // bindings.
    std::sort(floats.begin(), floats.end());
    EXPECT_EQ(floats, (std::vector<uint16_t>{0, 1, 4}));
}

TEST_F(SetBindingsTest, EmptyListsAndOversizedClips)
{
    Controller();
    // An empty clip list alone still gives a set, as the next block shows, so it is the null
    // controller that gives null here.
    EXPECT_EQ(CreateAnimationSetBindings(nullptr, {}, m_Allocator), nullptr);
    {
        AnimationSetBindings& empty = Build({});
        EXPECT_EQ(empty.floatBindingCount + empty.referenceBindingCount + empty.transformBindingCount, 0u);
        EXPECT_EQ(empty.floatBindings, nullptr);
        EXPECT_EQ(empty.transformBindings, nullptr);
        EXPECT_EQ(empty.animationSet->m_DynamicValues->m_Count, 0u);
        // Destroyed by hand because the next Build overwrites m_Set, and TearDown frees only the
        // last set.
        DestroyAnimationSetBindings(m_Set, m_Allocator);
        m_Set = nullptr;
    }
    // 16,384 rotations: 65,536 curves, one more than 16-bit numbers address.
    std::vector<GenericBinding> bindings;
    // Each rotation takes four curves. Paths start at 1 because 0 is the root.
    for (uint32_t i = 0; i < 16384; ++i)
        bindings.push_back(TransformBindingOf(i + 1, 2));
    AnimationClip* big = NewSetTestClip(65536, {}, bindings);
    AnimationClip* small = NewSetTestClip(3, {}, {TransformBindingOf(1, 1)});
    // Must exist before Build, since the message is logged while the set is created.
    ConsoleCapture console;
    AnimationSetBindings& set = Build({big, small});
    EXPECT_EQ(console.Count("has 65536 curves, more than the 65535 an animator controller can address"), 1)
        << console.Text();
    // The oversized clip is treated like a missing one: its entry stays empty, and the clip after
    // it is bound as usual.
    EXPECT_EQ(set.animationSet->m_Entries[0].m_Clip, nullptr);
    EXPECT_NE(set.animationSet->m_Entries[1].m_Clip, nullptr);
    // Only the small clip's position is left. A single rotation taken from the big clip would
    // raise this count.
    EXPECT_EQ(set.transformBindingCount, 1u);
}
} // namespace
