// The checks of constants read from files: what each refuses, with its
// message, and that sound constants pass.
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlix
{
namespace
{
// Frame for the table-driven tests below: a test builds a sound constant, damages one thing in it
// and states the message the check must log. One entry per table is left sound, so a check that
// refuses everything fails as well.
class ConstantValidation : public VorlixTest
{
protected:
    // Runs check on a fresh constant spoiled by spoil; expects refusal with
    // message (empty: acceptance and no log).
    template<class Record>
    void Expect(const char* name, Record* record, const std::function<void(Record&)>& spoil,
                const std::function<bool(const Record&)>& check, const std::string& message)
    {
        // The damage is done before the capture opens, so the captured text comes from the check
        // alone.
        spoil(*record);
        ConsoleCapture capture;
        const bool accepted = check(*record);
        // An empty message stands for acceptance, which must also be silent: a warning on a sound
        // constant counts as a failure.
        EXPECT_EQ(accepted, message.empty()) << name;
        if (message.empty())
            EXPECT_EQ(capture.WriteCount(), 0u) << name << ": " << capture.Text();
        else
            EXPECT_TRUE(capture.Contains("Invalid animation data: " + message)) << name << ": " << capture.Text();
    }
};

// Builds four nodes: node 0 is the root, 1 its child, and 2 and 3 are both children of 1. Nodes 1
// and 2 use axes 0 and 1, while -1 means a node has none. The caller destroys the result.
Skeleton* Leg(memory::Allocator& allocator)
{
    const builder::NodeDesc nodes[] = {{-1, 1, -1}, {0, 2, 0}, {1, 3, 1}, {1, 4, -1}};
    const Axes axes[2];
    return builder::BuildSkeleton(nodes, axes, allocator);
}

// The rule is that node 0 has parent -1 and any later node i has a parent from 0 to i - 1. Parents
// then come first, and one pass in index order can finish a parent before its children. A node
// naming itself, a second -1 and a huge index all break the same rule.
TEST_F(ConstantValidation, SkeletonsNeedParentsBeforeChildrenAndAxesInRange)
{
    using Spoil = std::function<void(Skeleton&)>;
    const struct
    {
        const char* name;
        Spoil spoil;
        std::string message;
    } cases[] = {
        {"sound", [](Skeleton&) {}, ""},
        {"root with a parent", [](Skeleton& s) { s.m_Node[0].m_ParentId = 2; },
         "skeleton node 0 must be the root, but its parent is 2."},
        {"parent after its child", [](Skeleton& s) { s.m_Node[1].m_ParentId = 3; },
         "skeleton node 1 has parent 3, which does not come before it."},
        {"its own parent", [](Skeleton& s) { s.m_Node[2].m_ParentId = 2; },
         "skeleton node 2 has parent 2, which does not come before it."},
        {"a second root", [](Skeleton& s) { s.m_Node[3].m_ParentId = -1; },
         "skeleton node 3 has parent -1, which does not come before it."},
        {"parent far outside", [](Skeleton& s) { s.m_Node[3].m_ParentId = 1000000; },
         "skeleton node 3 has parent 1000000, which does not come before it."},
        {"axes past the array", [](Skeleton& s) { s.m_Node[3].m_AxesId = 2; },
         "skeleton node 3 has axes 2, outside the 2 axes."},
        {"negative axes", [](Skeleton& s) { s.m_Node[1].m_AxesId = -5; },
         "skeleton node 1 has axes -5, outside the 2 axes."},
        {"nodes without an array", [](Skeleton& s) { s.m_Node = nullptr; },
         "the skeleton has 4 nodes but no node or ID array."},
        {"IDs without an array", [](Skeleton& s) { s.m_ID = nullptr; },
         "the skeleton has 4 nodes but no node or ID array."},
        {"axes without an array", [](Skeleton& s) { s.m_AxesArray = nullptr; },
         "the skeleton has 2 axes but no axes array."},
    };
    for (const auto& c : cases)
    {
        Skeleton* skeleton = Leg(m_Allocator);
        // Some cases null one of these pointers. They are kept here and put back before
        // DestroySkeleton, which then gets the skeleton as it was built.
        Node* nodes = skeleton->m_Node.Get();
        uint32_t* ids = skeleton->m_ID.Get();
        Axes* axes = skeleton->m_AxesArray.Get();
        Expect<Skeleton>(c.name, skeleton, c.spoil, [](const Skeleton& s) { return ValidateSkeleton(s, 42); }, c.message);
        skeleton->m_Node = nodes, skeleton->m_ID = ids, skeleton->m_AxesArray = axes;
        DestroySkeleton(skeleton, m_Allocator);
    }
    // An empty skeleton is sound.
    Skeleton* empty = CreateSkeleton(0, 0, m_Allocator);
    EXPECT_TRUE(ValidateSkeleton(*empty));
    DestroySkeleton(empty, m_Allocator);
}

TEST_F(ConstantValidation, PosesCoverTheirSkeleton)
{
    Skeleton* skeleton = Leg(m_Allocator);
    // The pose is made for three nodes, so it just covers this skeleton and is one transform short
    // for the leg.
    Skeleton* smaller = CreateSkeleton(3, 0, m_Allocator);
    SkeletonPose* pose = CreateSkeletonPose(*smaller, m_Allocator);
    EXPECT_TRUE(ValidateSkeletonPose(*pose, *smaller));
    // Opened after the accepted call and shared by both refusals. The text accumulates, so each
    // check looks for words of its own.
    ConsoleCapture capture;
    EXPECT_FALSE(ValidateSkeletonPose(*pose, *skeleton));
    EXPECT_TRUE(capture.Contains("Invalid animation data: the skeleton pose has 3 transforms, fewer than the 4 nodes of its skeleton."));
    xform* x = pose->m_X.Get();
    pose->m_X = nullptr;
    EXPECT_FALSE(ValidateSkeletonPose(*pose, *smaller));
    EXPECT_TRUE(capture.Contains("the skeleton pose has 3 transforms but no transform array."));
    // Restored so that the pose is destroyed with its array.
    pose->m_X = x;
    DestroySkeletonPose(pose, m_Allocator);
    DestroySkeleton(smaller, m_Allocator);
    DestroySkeleton(skeleton, m_Allocator);
}

TEST_F(ConstantValidation, ValueIndicesStayInsideTheirSlots)
{
    using Spoil = std::function<void(ValueArrayConstant&)>;
    // An index is checked against the number of entries of its type: two floats allow 0 and 1, one
    // quaternion allows 0. Bools and triggers are counted together, which is why trigger index 1
    // passes with a single trigger present and 2 does not. The largest 32-bit index must be
    // reported unsigned, not as -1.
    const struct
    {
        const char* name;
        Spoil spoil;
        std::string message;
    } cases[] = {
        {"sound", [](ValueArrayConstant&) {}, ""},
        {"float index past the floats", [](ValueArrayConstant& c) { c.m_ValueArray[1].m_Index = 2; },
         "value 1 (type 1) has index 2, outside the 2 values of its type."},
        {"bools and triggers share a slot", [](ValueArrayConstant& c) { c.m_ValueArray[3].m_Index = 1; }, ""},
        {"trigger past the shared slot", [](ValueArrayConstant& c) { c.m_ValueArray[3].m_Index = 2; },
         "value 3 (type 9) has index 2, outside the 2 values of its type."},
        {"huge quaternion index", [](ValueArrayConstant& c) { c.m_ValueArray[4].m_Index = 0xFFFFFFFFu; },
         "value 4 (type 7) has index 4294967295, outside the 1 values of its type."},
        {"types without a slot are not checked", [](ValueArrayConstant& c) { c.m_ValueArray[5].m_Index = 99; }, ""},
        {"entries without an array", [](ValueArrayConstant& c) { c.m_ValueArray = nullptr; },
         "the value constant has 6 entries but no entry array."},
    };
    for (const auto& c : cases)
    {
        // The last entry has a type without a slot of its own, so there is no count to hold its
        // index against and 99 is accepted.
        const builder::ValueDesc values[] = {{1, ValueType::Float}, {2, ValueType::Float},     {3, ValueType::Bool},
                                             {4, ValueType::Trigger}, {5, ValueType::Quaternion}, {6, ValueType(5)}};
        ValueArrayConstant* constant = builder::BuildValueArrayConstant(values, m_Allocator);
        ValueConstant* entries = constant->m_ValueArray.Get();
        Expect<ValueArrayConstant>(c.name, constant, c.spoil,
                                   [](const ValueArrayConstant& v) { return ValidateValueArrayConstant(v); }, c.message);
        // One case clears the entry array; it is put back before the constant is destroyed.
        constant->m_ValueArray = entries;
        DestroyValueArrayConstant(constant, m_Allocator);
    }
}

TEST_F(ConstantValidation, ClipsNeedCoveredDenseFramesAndKeysOfTheirCurves)
{
    using Spoil = std::function<void(Clip&)>;
    // The stream has 21 words: a frame at 0 with two keys (2 + 10), a frame at 1 with one key (2 +
    // 5) and a closing frame without keys (2). Curve 1's key therefore starts at word 7. The huge
    // key count claims more words than exist, so that frame counts as cut off. 0x20000000 words
    // are 2^31 bytes, one more than a signed 32-bit cursor can hold. Twice 0x7FFFFFFF would wrap
    // to -2 in signed 32-bit arithmetic, so the product needs a wider type.
    const struct
    {
        const char* name;
        Spoil spoil;
        std::string message;
    } cases[] = {
        {"sound", [](Clip&) {}, ""},
        {"a key of a curve the clip does not have", [](Clip& c) { c.m_StreamedClip.curveCount = 1; },
         "the streamed key at word 7 animates curve 1, outside the 1 streamed curves."},
        {"keys in a frame cut off are never read", [](Clip& c) { c.m_StreamedClip.data[1] = 0x7FFFFFFF; }, ""},
        {"stream words without data", [](Clip& c) { c.m_StreamedClip.data = nullptr; },
         "the clip has 21 streamed data words but no data."},
        {"a stream too long to address", [](Clip& c) { c.m_StreamedClip.dataSize = 0x20000000u; },
         "the streamed data of 536870912 words is larger than a clip can address."},
        {"dense curves without frames", [](Clip& c) { c.m_DenseClip.m_FrameCount = 0; },
         "the clip's 2 dense curves have 0 frames."},
        {"negative frame count", [](Clip& c) { c.m_DenseClip.m_FrameCount = -3; },
         "the clip's 2 dense curves have -3 frames."},
        {"fewer samples than frames times curves", [](Clip& c) { c.m_DenseClip.m_SampleArraySize = 5; },
         "the dense samples hold 5 values, fewer than 3 frames of 2 curves."},
        {"frame count times curves beyond 32 bits", [](Clip& c) { c.m_DenseClip.m_FrameCount = 0x7FFFFFFF; },
         "the dense samples hold 6 values, fewer than 2147483647 frames of 2 curves."},
        {"samples without data", [](Clip& c) { c.m_DenseClip.m_SampleArray = nullptr; },
         "the dense sample array of 6 values has no data."},
        {"no dense curves, no frames needed", [](Clip& c) { c.m_DenseClip.m_CurveCount = 0, c.m_DenseClip.m_FrameCount = 0; }, ""},
        {"constants without data", [](Clip& c) { c.m_ConstantClip.data = nullptr; },
         "the clip has 1 constant curves but no constant data."},
        {"a binding index outside its slot", [](Clip& c) { c.m_Binding->m_ValueArray[0].m_Index = 3; },
         "value 0 (type 1) has index 3, outside the 2 values of its type."},
    };
    for (const auto& c : cases)
    {
        builder::ClipBuilder builder;
        // Both curves have a key at 0 and so share the first frame; the case about word 7 depends
        // on this.
        builder.AddStreamedCurve({{0.0f, 0, 0, 0, 1}, {1.0f, 0, 0, 0, 2}});
        builder.AddStreamedCurve({{0.0f, 0, 0, 1, 0}});
        builder.SetDenseFrames(3, 10.0f, 0.0f);
        // Three frames of two curves need 6 samples, which makes the 5 in the table one too few.
        builder.AddDenseCurve({1, 2, 3});
        builder.AddDenseCurve({4, 5, 6});
        builder.AddConstantCurve(9.0f);
        builder.SetBinding({{1, ValueType::Float}, {2, ValueType::Float}});
        Clip* clip = builder.Build(m_Allocator);
        // Puts back the counts and pointers that a case overwrites, so DestroyClip sees the record
        // it was given by Build.
        const Clip saved = *clip;
        Expect<Clip>(c.name, clip, c.spoil, [](const Clip& k) { return ValidateClip(k, 7); }, c.message);
        *clip = saved;
        DestroyClip(clip, m_Allocator);
    }
}

TEST_F(ConstantValidation, IndexMapsPointInsideTheirTarget)
{
    // An entry of -1 marks something without a target and is accepted; -2 is not. Otherwise an
    // entry must be below the target count, so 2 is the largest allowed for three targets.
    const int32_t good[] = {2, -1, 0, 1};
    const int32_t past[] = {2, 3, 0};
    const int32_t negative[] = {0, -2};
    ConsoleCapture capture;
    EXPECT_TRUE(ValidateIndexMap(good, 4, 3, "values"));
    // A map without entries needs no data. The same null pointer is refused below once two entries
    // are claimed.
    EXPECT_TRUE(ValidateIndexMap(nullptr, 0, 3, "values"));
    // Silence has to be checked before the first refusal, as the capture keeps collecting text.
    EXPECT_EQ(capture.WriteCount(), 0u);
    EXPECT_FALSE(ValidateIndexMap(past, 3, 3, "nodes"));
    EXPECT_TRUE(capture.Contains("Invalid animation data: index map entry 1 is 3, outside the 3 nodes."));
    EXPECT_FALSE(ValidateIndexMap(negative, 2, 3, "values"));
    EXPECT_TRUE(capture.Contains("index map entry 1 is -2, outside the 3 values."));
    EXPECT_FALSE(ValidateIndexMap(nullptr, 2, 3, "values"));
    EXPECT_TRUE(capture.Contains("an index map of 2 entries has no data."));
}
} // namespace
} // namespace vorlix
