// The clip's file form: compressed or plain rotation curves, the negative-
// time message, the muscle clip always written, bindings of 20 bytes, the
// type tree and the references the remapper sees.
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include "Runtime/Serialization/GenerateTypeTree.h"

#include "Runtime/Transfer/GenerateIDFunctor.h"
#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using AnimationClipTransferTest = AnimationTest;

const char kNegativeTimeMessage[] = "contains negative time keys";

// Copying the bytes lets the offset be unaligned. The caller keeps offset + 4 within the buffer.
int32_t ReadInt(const Bytes& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

QuaternionCurve Rotation(const char* path, float firstTime, int pre, int post)
{
    QuaternionCurve curve;
    curve.path = path;
    const KeyframeQuaternion keys[3] = {
        KeyframeQuaternion(firstTime, Quaternionf(0, 0, 0, 1)),
        KeyframeQuaternion(firstTime + 0.5f, Quaternionf(0, 0.70710677f, 0, 0.70710677f)),
        KeyframeQuaternion(firstTime + 1.0f, Quaternionf(0, 1, 0, 0)),
    };
    curve.curve.Assign(keys, keys + 3);
    curve.curve.SetPreInfinity(pre);
    curve.curve.SetPostInfinity(post);
    return curve;
}

// A clip with every kind of content; names and times chosen to be exact in
// the stream.
void FillClip(AnimationClip& clip, bool compressed)
{
    clip.SetName("Walk");
    clip.SetCompressed(compressed);
    // Pre and post infinity differ here, so a swap of the two in the stream would show.
    clip.GetRotationCurves().push_back(Rotation("Hips", 0.0f, 0, 1));
    clip.GetRotationCurves().push_back(Rotation("Hips/Spine", 0.25f, 2, 2));
    Vector3Curve position;
    position.path = "Hips";
    const KeyframeVector3 positionKeys[2] = {KeyframeVector3(0.0f, Vector3f(0, 1, 0)),
                                             KeyframeVector3(1.0f, Vector3f(0, 1.5f, 2))};
    position.curve.Assign(positionKeys, positionKeys + 2);
    clip.GetPositionCurves().push_back(position);
    // Copied after position is filled, so the scale keys equal the position keys; the round trip
    // checks the second scale value as (0, 1.5, 2).
    Vector3Curve scale = position;
    scale.path = "Hips/Hat";
    clip.GetScaleCurves().push_back(scale);
    FloatCurve alpha;
    alpha.path = "Body";
    alpha.attribute = "m_Color.a";
    alpha.classID = 23;
    // Each reference in the clip gets an ID of its own, from -40 down to -52, so the remapping
    // test can tell from the IDs alone which field was visited and when.
    alpha.script = ScriptAssetPPtr(-40);
    const Keyframe alphaKeys[2] = {Keyframe(0.0f, 1.0f), Keyframe(0.75f, 0.0f)};
    alpha.curve.Assign(alphaKeys, alphaKeys + 2);
    clip.GetFloatCurves().push_back(alpha);
    PPtrCurve sprite;
    sprite.path = "Body";
    sprite.attribute = "m_Sprite";
    sprite.classID = 212;
    sprite.script = ScriptAssetPPtr(-42);
    sprite.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>(-44)});
    sprite.curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>(-46)});
    clip.GetPPtrCurves().push_back(sprite);
    clip.SetSampleRate(30.0f);
    clip.SetWrapMode(2);
    clip.SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f)));
    // The binding's fields are nonzero and differ from each other, so fields exchanged or left out
    // in the file form would change what is read back.
    GenericBinding binding;
    binding.path = 0x12345678u;
    binding.attribute = 7;
    binding.script = PPtr<Object>(-48);
    binding.classID = 4;
    binding.customType = 3;
    binding.isPPtrCurve = 1;
    clip.GetBindingConstant().genericBindings.push_back(binding);
    clip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>(-50));
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "OnFootstep";
    event.data = "left";
    event.objectReferenceParameter = PPtr<Object>(-52);
    event.floatParameter = 0.25f;
    event.intParameter = 3;
    event.messageOptions = 1;
    clip.GetEvents().push_back(event);
}

TEST_F(AnimationClipTransferTest, ClipsWrittenReadAndWrittenAgainAreByteIdentical)
{
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        AnimationClip* source = NewClip();
        FillClip(*source, compressed);
        const Bytes first = WriteObject(*source);
        AnimationClip* copy = NewClip();
        // ReadObject returns the number of bytes it used; using them all shows that the reader
        // follows the writer's layout to the end.
        EXPECT_EQ(ReadObject(*copy, first), first.size());
        // For the compressed clip this also demands that unpacked rotations pack to the same bits
        // again, so repeated saving does not drift.
        EXPECT_EQ(WriteObject(*copy), first);

        EXPECT_EQ(std::string(copy->GetName()), "Walk");
        ASSERT_EQ(copy->GetRotationCurves().size(), 2u);
        EXPECT_EQ(copy->GetRotationCurves()[1].path, "Hips/Spine");
        EXPECT_EQ(copy->GetRotationCurves()[0].curve.GetPreInfinity(), 0);
        EXPECT_EQ(copy->GetRotationCurves()[0].curve.GetPostInfinity(), 1);
        ASSERT_EQ(copy->GetFloatCurves().size(), 1u);
        EXPECT_EQ(copy->GetFloatCurves()[0].attribute, "m_Color.a");
        EXPECT_EQ(copy->GetFloatCurves()[0].script.GetInstanceID(), -40);
        ASSERT_EQ(copy->GetPPtrCurves().size(), 1u);
        EXPECT_EQ(copy->GetPPtrCurves()[0].curve[1].value.GetInstanceID(), -46);
        EXPECT_EQ(copy->GetScaleCurves()[0].curve.GetKey(1).value, Vector3f(0, 1.5f, 2));
        EXPECT_EQ(copy->GetWrapMode(), 2);
        EXPECT_EQ(copy->GetBounds().m_Extent, Vector3f(0.5f, 1, 0.5f));
        ASSERT_EQ(copy->GetEvents().size(), 1u);
        EXPECT_EQ(copy->GetEvents()[0].functionName, "OnFootstep");
        EXPECT_EQ(copy->GetEvents()[0].data, "left");
        EXPECT_EQ(copy->GetEvents()[0].objectReferenceParameter.GetInstanceID(), -52);
        EXPECT_EQ(copy->GetEvents()[0].messageOptions, 1);
        EXPECT_EQ(copy->GetBindingConstant().genericBindings[0].isPPtrCurve, 1);
        EXPECT_EQ(copy->GetBindingConstant().pptrCurveMapping[0].GetInstanceID(), -50);
    }
}

TEST_F(AnimationClipTransferTest, CompressedClipStoresOnlyTheCompressedList)
{
    AnimationClip* clip = NewClip();
    clip->SetCompressed(true);
    clip->GetRotationCurves().push_back(Rotation("A", 0.0f, 0, 1));
    clip->GetRotationCurves().push_back(Rotation("A/B", 0.5f, 1, 2));
    const Bytes bytes = WriteObject(*clip);
    // Empty name (4), type (4), two flags and padding (4): the lists follow.
    EXPECT_EQ(ReadInt(bytes, 12), 0);
    // An empty list is just its 4-byte count, so the compressed list's count comes right after the
    // plain one's, at 12 + 4 = 16.
    EXPECT_EQ(ReadInt(bytes, 16), 2);
    EXPECT_EQ(clip->GetRotationCurves().size(), 2u); // the clip's own curves stay

    AnimationClip* copy = NewClip();
    ReadObject(*copy, bytes);
    ASSERT_EQ(copy->GetRotationCurves().size(), 2u);
    EXPECT_EQ(copy->GetRotationCurves()[1].path, "A/B");
    EXPECT_EQ(copy->GetRotationCurves()[1].curve.GetPreInfinity(), 1);
    EXPECT_EQ(copy->GetRotationCurves()[1].curve.GetPostInfinity(), 2);
    ASSERT_EQ(copy->GetRotationCurves()[1].curve.GetKeyCount(), 3);
    // The key was made at 0.5 + 1.0 = 1.5. Times and quaternions are both packed, hence the
    // tolerances, with the wider one for the quaternion.
    EXPECT_NEAR(copy->GetRotationCurves()[1].curve.GetKey(2).time, 1.5f, 1e-5f);
    EXPECT_NEAR(copy->GetRotationCurves()[1].curve.GetKey(1).value.y, 0.70710677f, 2e-3f);
}

TEST_F(AnimationClipTransferTest, NegativeKeyTimesAreReportedOncePerCompressedWrite)
{
    struct Case
    {
        float firstStart, secondStart;
        int messages;
    };
    // Two negative curves still give one message per write, and a negative start in the second
    // curve alone is found too. A start of -0.00001 is so close to 0 that it raises none.
    const Case cases[] = {{-0.5f, -0.25f, 1}, {-0.00001f, 0.0f, 0}, {0.0f, -1.0f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstStart);
        AnimationClip* clip = NewClip();
        clip->SetName("Crouch");
        clip->SetCompressed(true);
        clip->GetRotationCurves().push_back(Rotation("A", c.firstStart, 2, 2));
        clip->GetRotationCurves().push_back(Rotation("B", c.secondStart, 2, 2));
        // Made anew in each case, so the count covers this write alone.
        ConsoleCapture console;
        const Bytes bytes = WriteObject(*clip);
        EXPECT_EQ(console.Count(kNegativeTimeMessage), c.messages);
        if (c.messages)
        {
            EXPECT_TRUE(console.Contains("Animation Clip Crouch contains negative time keys."));
        }
        // The longer name moves the list: 4 bytes of length, 6 of "Crouch", 2 of padding, 4 of
        // type, 4 of flags and 4 for the empty plain list put the compressed count at 24.
        EXPECT_EQ(ReadInt(bytes, 24), 2); // both curves still written
    }
}

TEST_F(AnimationClipTransferTest, PlainClipSkipsAStoredCompressedList)
{
    AnimationClip* clip = NewClip();
    clip->SetCompressed(true);
    clip->GetRotationCurves().push_back(Rotation("A", 0.0f, 2, 2));
    clip->SetSampleRate(24.0f);
    Bytes bytes = WriteObject(*clip);
    // Byte 8 is the first flag: the empty name's length and the type take 4 bytes each before it.
    // The offset must change if the clip is given a name.
    bytes[8] = 0; // "m_Compressed" off: the compressed list must be passed over
    AnimationClip* copy = NewClip();
    EXPECT_EQ(ReadObject(*copy, bytes), bytes.size());
    EXPECT_TRUE(copy->GetRotationCurves().empty());
    // The sample rate is stored after the curve lists, so reading 24 shows that the skip ended at
    // the right byte.
    EXPECT_EQ(copy->GetSampleRate(), 24.0f);
}

TEST_F(AnimationClipTransferTest, WritingGivesTheClipADefaultMuscleClipAndBindingsTake20Bytes)
{
    AnimationClip* clip = NewClip();
    ASSERT_EQ(clip->GetMuscleClipRecord(), nullptr);
    // Writing changes the clip: it creates the default muscle clip in it. The first write thus
    // already counts that record's bytes, and the later one differs by the bindings alone.
    const Bytes none = WriteObject(*clip);
    const vorlix::ClipMuscleConstant* muscle = clip->GetMuscleClipRecord();
    ASSERT_NE(muscle, nullptr);
    EXPECT_EQ(muscle->m_StopTime, 1.0f);
    EXPECT_NE(muscle->m_Clip.Get(), nullptr);
    EXPECT_EQ(clip->GetMuscleClip(), nullptr); // "m_MuscleClipSize" is still 0

    for (int i = 0; i < 3; ++i)
        clip->GetBindingConstant().genericBindings.push_back(GenericBinding{});
    // Three bindings of 20 bytes make the 60; the list's count is in both writes.
    EXPECT_EQ(WriteObject(*clip).size(), none.size() + 60);
}

TEST_F(AnimationClipTransferTest, TypeTreeDescribesTheFileForm)
{
    AnimationClip* clip = NewClip();
    TypeTree tree;
    GenerateTypeTree(*clip, tree, 0);
    EXPECT_EQ(std::string(tree.m_Type.c_str()), "AnimationClip");
    EXPECT_EQ(tree.m_Version, 4);
    struct Expect
    {
        const char* path;
        const char* type;
        uint32_t meta; // flags that must be set
    };
    // In the paths, Array.data stands for the element of a list and data for the target of an
    // OffsetPtr. A meta of 0 asks for no flag and leaves the node's flags unchecked.
    const Expect expected[] = {
        {"m_Compressed", "bool", 16},
        {"m_UseHighQualityCurve", "bool", 16 | kMetaAlignAfter},
        {"m_RotationCurves", "vector", kMetaHidden},
        {"m_RotationCurves.Array.data.curve", "AnimationCurve", 0},
        {"m_RotationCurves.Array.data.curve.m_Curve.Array.data.value", "Quaternionf", 0x200000},
        {"m_CompressedRotationCurves.Array.data.m_Times", "PackedBitVector", 0},
        {"m_PositionCurves.Array.data.curve.m_Curve.Array.data.inSlope", "Vector3f", 0x200000},
        {"m_FloatCurves.Array.data.script", "PPtr<ScriptAsset>", 0},
        {"m_PPtrCurves.Array.data.curve.Array.data", "PPtrKeyframe", 0},
        {"m_Bounds.m_Center", "Vector3f", 0x200000},
        {"m_MuscleClipSize", "unsigned int", 0},
        {"m_MuscleClip", "ClipMuscleConstant", 0},
        {"m_MuscleClip.m_DeltaPose.m_GoalArray", "staticvector", 0},
        {"m_MuscleClip.m_DeltaPose.m_GoalArray.Array.data.m_X.q.w", "float", 0},
        {"m_MuscleClip.m_Clip", "OffsetPtr", 0},
        {"m_MuscleClip.m_Clip.data.m_StreamedClip.data.Array.data", "unsigned int", 0},
        {"m_MuscleClip.m_Clip.data.m_DenseClip.m_FrameCount", "int", 0},
        {"m_MuscleClip.m_Clip.data.m_Binding.data.m_ValueArray.Array.data.m_Index", "unsigned int", 0},
        {"m_MuscleClip.m_IndexArray.Array.data", "int", 0},
        {"m_MuscleClip.m_ValueArrayDelta.Array.data.m_Stop", "float", 0},
        {"m_MuscleClip.m_HeightFromFeet", "bool", kMetaAlignAfter},
        {"m_ClipBindingConstant.genericBindings.Array.data.classID", "UInt16", 0},
        {"m_ClipBindingConstant.pptrCurveMapping.Array.data", "PPtr<Object>", 0},
        {"m_Events.Array.data.objectReferenceParameter", "PPtr<Object>", 0},
    };
    for (const Expect& e : expected)
    {
        SCOPED_TRACE(e.path);
        const TypeTree* node = FindInTypeTreeByPath(tree, e.path);
        // Stops the test at the first missing path, since the checks below read the node.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(std::string(node->m_Type.c_str()), e.type);
        // Masked, so flags beyond the listed ones do not fail the test.
        EXPECT_EQ(node->m_MetaFlag & e.meta, e.meta);
    }
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_MuscleClip")->m_Version, 2);
    // The bindings are described under m_ClipBindingConstant, so no field of this name may stand
    // at the top level.
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_GenericBindings"), nullptr);
}

// Notes each reference it is handed and answers with an ID lower by 1000, so a remapped reference
// can be told from an untouched one: -52 becomes -1052.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Keeps just the hidden flag, so other transfer flags need not be spelled out in the
        // expected list.
        seen.emplace_back(instanceID, metaFlags & kMetaHidden);
        return instanceID - 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

TEST_F(AnimationClipTransferTest, RemappingVisitsTheReferencesInOrder)
{
    AnimationClip* clip = NewClip();
    FillClip(*clip, false);
    RecordingFunctor functor;
    PPtrRemapTransfer remap(0, true, &functor);
    // The transfer replaces the IDs in the clip itself, which the last two checks rely on.
    clip->VirtualTransfer(remap);
    // The order is that of the clip's transfer: float curve, object curve, binding, mapping,
    // event. Within the object curve the keys come before the script, so -44 and -46 precede -42.
    // The binding references -48 and -50 are the ones without the hidden flag.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {-40, 1}, {-44, 1}, {-46, 1}, {-42, 1}, {-48, 0}, {-50, 0}, {-52, 1},
    };
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(clip->GetEvents()[0].objectReferenceParameter.GetInstanceID(), -1052);
    EXPECT_EQ(clip->GetBindingConstant().genericBindings[0].script.GetInstanceID(), -1048);
}
} // namespace
