// Clips described to the data builder (legacy clips with every curve kind
// and events, compressed or not; animator clips with streamed, dense and
// constant data) written into a data folder and loaded through the
// persistent manager.
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
using AnimationClipFileTest = AnimationTest;

// Returns the JSON text of a legacy clip. Only the id, the name and m_Compressed vary, so
// different results after loading come from compression alone. The last rotation key at 2.004 lies
// off the hundredths grid, so it shows the rounding of key times and, as the latest time in the
// clip, sets the length. The sprite curve and the event refer to object 9, which the description
// must hold in the same file.
std::string LegacyClip(int id, bool compressed)
{
    return "{ \"id\": " + std::to_string(id) + R"(, "class": "AnimationClip", "fields": {
        "m_Name": ")" + std::string(compressed ? "compressed" : "plain") + R"(",
        "m_Compressed": )" + (compressed ? "true" : "false") + R"(,
        "m_RotationCurves": [ { "path": "Hips", "curve": { "m_Curve": [
            { "time": 0, "value": { "x": 0, "y": 0, "z": 0, "w": 1 },
              "inSlope": { "x": 0, "y": 0, "z": 0, "w": 0 }, "outSlope": { "x": 0, "y": 0, "z": 0, "w": 0 } },
            { "time": 2.004, "value": { "x": 0, "y": 1, "z": 0, "w": 0 },
              "inSlope": { "x": 0, "y": 0, "z": 0, "w": 0 }, "outSlope": { "x": 0, "y": 0, "z": 0, "w": 0 } } ],
            "m_PreInfinity": 2, "m_PostInfinity": 1 } } ],
        "m_PositionCurves": [ { "path": "Hips", "curve": { "m_Curve": [
            { "time": 0, "value": { "x": 0, "y": 1, "z": 0 }, "inSlope": { "x": 0, "y": 0, "z": 0 },
              "outSlope": { "x": 0, "y": 0, "z": 0 } } ], "m_PreInfinity": 2, "m_PostInfinity": 2 } } ],
        "m_ScaleCurves": [],
        "m_FloatCurves": [ { "path": "Body", "attribute": "m_Color.a", "classID": 23, "script": null,
            "curve": { "m_Curve": [ { "time": 0, "value": 1, "inSlope": 0, "outSlope": 0 },
                                    { "time": 1.5, "value": 0, "inSlope": 0, "outSlope": 0 } ],
                       "m_PreInfinity": 2, "m_PostInfinity": 2 } } ],
        "m_PPtrCurves": [ { "path": "Body", "attribute": "m_Sprite", "classID": 212, "script": null,
            "curve": [ { "time": 0, "value": null }, { "time": 1, "value": { "id": 9 } } ] } ],
        "m_SampleRate": 30, "m_WrapMode": 2,
        "m_Events": [ { "time": 0.5, "functionName": "OnStep", "data": "left", "objectReferenceParameter": { "id": 9 },
                        "floatParameter": 0.25, "intParameter": 3, "messageOptions": 1 } ] } })";
}

// One streamed curve (keys at 0 and 1, then the closing frame), two dense
// curves of three frames, one constant; the motion's x bound to curve 0.
std::string AnimatorClip(int id)
{
    // Time of the closing frame: no sample time reaches it, so the last real frame stays in force
    // to the end.
    const float inf = INFINITY;
    // The stream is a list of unsigned words in which floats stand as their bit patterns, so 1.0f
    // is written as 1065353216. This also lets infinity into the JSON, which has no number for it.
    auto word = [](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return std::to_string(bits);
    };
    // Each frame is a time, a key count and, per key, the curve index with four cubic coefficients
    // from the highest power down. The frame at 0 holds 0, 0, 1, 0, which makes the value equal to
    // the time; the frame at 1 holds 0, 0, 0, 1, a constant 1; the closing frame has no keys. That
    // makes 7 + 7 + 2 = 16 words.
    const std::string stream = "[" + word(0) + ", 1, 0, " + word(0) + ", " + word(0) + ", " + word(1) + ", " +
                               word(0) + ", " + word(1) + ", 1, 0, " + word(0) + ", " + word(0) + ", " + word(0) +
                               ", " + word(1) + ", " + word(inf) + ", 0]";
    // Curves are numbered streamed first, then dense, then constant: 0, then 1 and 2, then 3, and
    // m_ValueArrayDelta has one entry for each in that order. m_SampleArray runs frame by frame,
    // so its pairs (0, 10), (0.5, 20), (1, 30) are the two dense curves at 0, 1 and 2 seconds.
    // m_MuscleClipSize must not be 0, or GetMuscleClip would answer null.
    return "{ \"id\": " + std::to_string(id) + R"(, "class": "AnimationClip", "fields": {
        "m_Name": "animator", "m_AnimationType": 2, "m_MuscleClipSize": 1800,
        "m_MuscleClip": {
            "m_StartTime": 0, "m_StopTime": 2, "m_LoopTime": true,
            "m_IndexArray": [0, -1, -1, -1, -1, -1, 1],
            "m_Clip": { "data": {
                "m_StreamedClip": { "data": )" + stream + R"(, "curveCount": 1 },
                "m_DenseClip": { "m_FrameCount": 3, "m_CurveCount": 2, "m_SampleRate": 1, "m_BeginTime": 0,
                                 "m_SampleArray": [0, 10, 0.5, 20, 1, 30] },
                "m_ConstantClip": { "data": [7] },
                "m_Binding": { "data": { "m_ValueArray": [ { "m_ID": 11, "m_TypeID": 0, "m_Type": 1, "m_Index": 0 } ] } } } },
            "m_ValueArrayDelta": [ { "m_Start": 0, "m_Stop": 2 }, { "m_Start": 0, "m_Stop": 1 },
                                   { "m_Start": 10, "m_Stop": 30 }, { "m_Start": 7, "m_Stop": 7 } ] },
        "m_ClipBindingConstant": { "genericBindings": [ { "path": 0, "attribute": 1, "script": null, "classID": 4,
                                                          "customType": 0, "isPPtrCurve": 0 } ],
                                   "pptrCurveMapping": [] } } })";
}

TEST_F(AnimationClipFileTest, BuiltClipsLoadThroughThePersistentManager)
{
    // Object 9 comes last although clips 1 and 2 refer to it: references go by id, not by position
    // in the list.
    const std::string description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [ )" +
                                    LegacyClip(1, false) + ", " + LegacyClip(2, true) + ", " + AnimatorClip(3) +
                                    R"(, { "id": 9, "class": "AnimationClip", "fields": { "m_Name": "target" } } ] } ] })";
    TestDataFolder folder;
    {
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // Captured from here on, so the check at the end covers messages of loading and sampling, not
    // of building.
    ConsoleCapture console;
    // Loaded references hold instance IDs, not the ids of the file, so 9 has to be translated
    // before it can be compared.
    const int32_t target = folder.InstanceIDOf("sharedassets0.assets", 9);
    for (int id : {1, 2})
    {
        SCOPED_TRACE(id);
        AnimationClip* clip = folder.Load<AnimationClip>("sharedassets0.assets", id);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetCompressed(), id == 2);
        ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
        const AnimationCurveQuaternion& rotation = clip->GetRotationCurves()[0].curve;
        ASSERT_EQ(rotation.GetKeyCount(), 2);
        EXPECT_NEAR(rotation.GetKey(1).value.y, 1.0f, 2e-3f);
        // Written compressed, key times keep whole hundredths only.
        EXPECT_FLOAT_EQ(rotation.GetKey(1).time, id == 2 ? 2.0f : 2.004f);
        EXPECT_EQ(rotation.GetPostInfinity(), 1);
        EXPECT_EQ(clip->GetPositionCurves()[0].curve.GetKey(0).value, Vector3f(0, 1, 0));
        EXPECT_EQ(clip->GetFloatCurves()[0].curve.GetKey(1).time, 1.5f);
        EXPECT_EQ(clip->GetPPtrCurves()[0].curve[1].value.GetInstanceID(), target);
        ASSERT_EQ(clip->GetEvents().size(), 1u);
        EXPECT_EQ(clip->GetEvents()[0].objectReferenceParameter.GetInstanceID(), target);
        EXPECT_EQ(clip->GetWrapMode(), 2);
        // The rotation's last key decides: the float curve ends at 1.5, the object curve one frame
        // after 1, the event at 0.5. Rounding that key to 2.0 therefore shortens the whole
        // compressed clip.
        EXPECT_FLOAT_EQ(clip->GetLength(), id == 2 ? 2.0f : 2.004f);
        EXPECT_EQ(clip->GetMuscleClip(), nullptr); // a legacy clip stores a default one of size 0
    }

    AnimationClip* animator = folder.Load<AnimationClip>("sharedassets0.assets", 3);
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->IsAnimatorMotion());
    const vorlix::ClipMuscleConstant* muscle = animator->GetMuscleClip();
    ASSERT_NE(muscle, nullptr);
    EXPECT_FLOAT_EQ(animator->GetLength(), 2.0f);
    EXPECT_TRUE(muscle->m_LoopTime);
    EXPECT_EQ(muscle->m_IndexArray[6], 1);
    // The file lists only seven indices; the entry after them must read as -1 and not as 0, which
    // is a valid curve index.
    EXPECT_EQ(muscle->m_IndexArray[7], -1);
    ASSERT_NE(muscle->m_Clip.Get(), nullptr);
    const vorlix::Clip& curves = *muscle->m_Clip;
    EXPECT_EQ(vorlix::GetClipCurveCount(curves), 4u);
    // The runtime samples what the file holds: streamed x at 0.5 is 0.5,
    // dense values at 1.5 halfway between frames 1 and 2, the constant.
    vorlix::ClipMemory* memory = vorlix::CreateClipMemory(curves, 4, animator->GetAllocator());
    float values[4] = {};
    // At 1.5 s the streamed curve is in its second frame, a constant 1. The dense curves lie
    // halfway between frames 1 and 2: 0.5 and 1 give 0.75, 20 and 30 give 25. The constant follows
    // as the fourth value.
    vorlix::SampleClip(curves, 1.5f, *memory, values);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_FLOAT_EQ(values[1], 0.75f);
    EXPECT_FLOAT_EQ(values[2], 25.0f);
    EXPECT_FLOAT_EQ(values[3], 7.0f);
    EXPECT_EQ(curves.m_Binding->m_Count, 1u);
    EXPECT_EQ(muscle->m_ValueArrayDeltaCount, 4u);
    EXPECT_EQ(animator->GetBindingConstant().genericBindings.size(), 1u);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}
} // namespace
