// The clip asset: its range and length, which events fire between two
// times, the repair of a bad type and what its destruction tells.
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include "Runtime/Serialization/FormerFieldNames.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using AnimationClipTest = AnimationTest;

// Times of delivered events in order of delivery. It is global because the delivery hook is a
// plain function; clear it before each call that is checked.
std::vector<float> s_Fired;

// A null state is expected because the tests fire straight from the clip, with no AnimationState
// playing it.
void RecordEvent(AnimationEvent& event, AnimationState* state, Object&)
{
    EXPECT_EQ(state, nullptr);
    s_Fired.push_back(event.time);
}

// Appends without waking the clip, so a range already cached does not see the event until the next
// AwakeAfterLoad.
void AddEvent(AnimationClip& clip, float time)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = "OnStep";
    clip.GetEvents().push_back(event);
}

// Both keys hold the identity rotation, since only their times matter to the range.
QuaternionCurve RotationCurve(float from, float to)
{
    QuaternionCurve curve;
    curve.path = "Hips";
    const KeyframeQuaternion keys[2] = {KeyframeQuaternion(from, Quaternionf(0, 0, 0, 1)),
                                        KeyframeQuaternion(to, Quaternionf(0, 0, 0, 1))};
    curve.curve.Assign(keys, keys + 2);
    return curve;
}

TEST_F(AnimationClipTest, RangeAndLengthFollowKeysObjectCurvesAndEvents)
{
    struct Case
    {
        const char* what;
        std::function<void(AnimationClip&)> fill;
        float start, stop, length;
    };
    // Length is the stop time counted from 0, not stop minus start: keys from 0.5 to 2 give 2.0,
    // and a lone event at 2.5 gives 2.5. With no content the range falls back to 0 to 1.
    const Case cases[] = {
        {"empty", [](AnimationClip&) {}, 0.0f, 1.0f, 1.0f},
        {"one event", [](AnimationClip& clip) { AddEvent(clip, 2.5f); }, 2.5f, 2.5f, 2.5f},
        {"rotation keys from 0.5 to 2", [](AnimationClip& clip) { clip.GetRotationCurves().push_back(RotationCurve(0.5f, 2.0f)); },
         0.5f, 2.0f, 2.0f},
        {"object curve at 30 fps",
         [](AnimationClip& clip) {
             // An object key lasts one frame, so the last key at 1 extends the range to 1 + 1/30,
             // about 1.033.
             clip.SetSampleRate(30.0f);
             PPtrCurve curve;
             curve.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
             curve.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>()});
             clip.GetPPtrCurves().push_back(curve);
         },
         0.0f, 1.0f + 1.0f / 30.0f, 1.0f + 1.0f / 30.0f},
        {"animator clip without muscle clip", [](AnimationClip& clip) { clip.SetAnimationType(AnimationClip::kGeneric); },
         0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip* clip = NewClip();
        c.fill(*clip);
        // NewClip has already woken the clip; this second wake drops the cached range so that what
        // fill added counts.
        clip->AwakeAfterLoad(kAwakePlain);
        EXPECT_FLOAT_EQ(clip->GetRange().first, c.start);
        EXPECT_FLOAT_EQ(clip->GetRange().second, c.stop);
        EXPECT_FLOAT_EQ(clip->GetLength(), c.length);
    }
}

TEST_F(AnimationClipTest, ConstructedClipAnswersZeroUntilItIsWoken)
{
    // Built by hand because NewClip would wake the clip and the unwoken state could not be seen.
    AnimationClip* clip = KELTO_NEW(AnimationClip, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(clip);
    AddEvent(*clip, 3.0f);
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(clip->GetLength(), 0.0f);
    clip->AwakeAfterLoad(kAwakePlain); // only this invalidates the cache
    EXPECT_EQ(clip->GetRange(), std::make_pair(3.0f, 3.0f));
    EXPECT_FALSE(clip->IsAnimatorMotion());
    EXPECT_TRUE(clip->GetUseHighQualityCurve());
}

TEST_F(AnimationClipTest, FiresTheEventsCrossedBetweenTwoTimes)
{
    AnimationClip* clip = NewClip();
    for (float time : {0.0f, 0.05f, 0.1f, 0.5f, 0.6f, 0.9f, 0.95f})
        AddEvent(*clip, time);
    SetAnimationEventDelivery(&RecordEvent);
    struct Case
    {
        float from, to;
        std::vector<float> fired;
    };
    // Going forward, the end time is included: 0.2 to 0.5 fires 0.5. An end before the start means
    // the clip wrapped: 0.9 to 0.1 fires what lies after 0.9, then what lies from 0 up to but not
    // at 0.1. Equal times count as no movement, not as a full loop.
    const Case cases[] = {
        {0.0f, 0.5f, {0.0f, 0.05f, 0.1f, 0.5f}},
        {0.2f, 0.5f, {0.5f}},
        {0.9f, 0.1f, {0.95f, 0.0f, 0.05f}},
        {0.3f, 0.3f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        s_Fired.clear();
        ASSERT_TRUE(clip->HasEvents());
        clip->FireAnimationEvents(*clip, c.from, c.to);
        EXPECT_EQ(s_Fired, c.fired);
    }
    // The hook is global; left set, it would go on recording in later tests.
    SetAnimationEventDelivery(nullptr);
    s_Fired.clear();
    clip->FireAnimationEvents(*clip, 0.0f, 1.0f); // nobody to deliver to: nothing happens
    EXPECT_TRUE(s_Fired.empty());
}

TEST_F(AnimationClipTest, BadTypeBecomesLegacyWithoutMuscleClipOrBindings)
{
    AnimationClip* clip = NewClip();
    // GetMuscleClip answers null while the size is 0, so the check after the valid type needs a
    // nonzero one.
    clip->SetMuscleClipSize(64);
    ReadObject(*clip, WriteObject(*clip)); // gives it a muscle clip
    ASSERT_NE(clip->GetMuscleClipRecord(), nullptr);
    clip->GetBindingConstant().genericBindings.push_back(GenericBinding{});
    clip->GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>());

    clip->SetAnimationType(2);
    clip->CheckConsistency(); // a valid type changes nothing
    EXPECT_NE(clip->GetMuscleClip(), nullptr);

    // An unknown type falls back to legacy and drops the animator data with it: the muscle clip,
    // its size, its memory in the clip's allocator, and the bindings.
    clip->SetAnimationType(7);
    clip->CheckConsistency();
    EXPECT_EQ(clip->GetAnimationType(), AnimationClip::kLegacy);
    EXPECT_EQ(clip->GetMuscleClipRecord(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
    EXPECT_EQ(clip->GetAllocator().GetBlockCount(), 0u);
    EXPECT_TRUE(clip->GetBindingConstant().genericBindings.empty());
    EXPECT_TRUE(clip->GetBindingConstant().pptrCurveMapping.empty());
}

struct CallbackRecord
{
    std::vector<AnimationClip*> clips;
    std::vector<size_t> stateCounts;
};
CallbackRecord s_Callbacks;

// Counts the states during the call because the list is empty once the destruction is over, when
// the count could no longer be taken.
void RecordClipChanged(AnimationClip* clip, AnimationClip::StateList& states)
{
    s_Callbacks.clips.push_back(clip);
    size_t count = 0;
    for (auto* node = states.First(); node != states.End(); node = node->next)
        ++count;
    s_Callbacks.stateCounts.push_back(count);
}

TEST_F(AnimationClipTest, LoadAndDestructionReachTheCallbackAndTheUsers)
{
    s_Callbacks = {};
    // Set before NewClip so that its wake becomes record 0.
    AnimationClip::SetClipChangedCallback(&RecordClipChanged);
    AnimationClip* clip = NewClip();
    RecordingMotionUser* controller = NewUser();
    // Added after the wake inside NewClip, so the user counts just the second wake and the
    // destruction.
    clip->AddMotionDependency(controller->dependencies);
    ListNode<AnimationState> playing(nullptr);
    clip->GetStateList().PushBack(playing);

    clip->AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(controller->notifications, 1);
    // The callback must still be set here: the destruction reports a null clip together with the
    // state list, which at that point still holds its one node.
    DestroySingleObject(clip);
    AnimationClip::SetClipChangedCallback(nullptr);

    // Woken by NewClip, woken again, then destroyed (with no clip).
    ASSERT_EQ(s_Callbacks.clips.size(), 3u);
    EXPECT_EQ(s_Callbacks.clips[1], clip);
    EXPECT_EQ(s_Callbacks.clips[2], nullptr);
    EXPECT_EQ(s_Callbacks.stateCounts[2], 1u);
    EXPECT_EQ(controller->notifications, 2);
    EXPECT_FALSE(playing.IsLinked()); // the state list is left empty
}

TEST_F(AnimationClipTest, FormerFieldNamesAreRegistered)
{
    // The lookup goes from the current field name to the set of its former ones.
    const FormerNameSet* compressed = GetFormerFieldNames("AnimationClip", "m_Compressed");
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(compressed->count("m_UseCompression"), 1u);
    EXPECT_NE(GetFormerFieldNames("AnimationClip", "m_AnimationClipSettings"), nullptr);
}
} // namespace
