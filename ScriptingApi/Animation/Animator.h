/*
 * Declares what scripts see of the animator: a Behaviour whose trigger calls take names as
 * strings, and value records that carry results as plain numbers, strings and vectors. Hashes tie
 * the two together: StringToHash turns a name into an int32, and the state and transition records
 * hold int32 values where their matching calls take text. Data crosses in the fields, so their
 * order and width are a contract with the native side, while getters give scripts typed answers.
 */
#pragma once
// KeltoEngine.Animator and the records that cross with it: AnimationInfo,
// AnimatorStateInfo, AnimatorTransitionInfo, HumanBone and SkeletonBone.
// The animator component itself is native; its internal calls are
// registered by RegisterAnimatorInternalCalls (a program that does not run
// it gets MissingMethodException from these members). The records' layouts
// are what the native side fills.
//
// Thread: main thread only.

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Animator : public Behaviour
{
    KELTO_MANAGED_CLASS(Animator, Behaviour)

    // The CRC-32 of the name's UTF-8 bytes; 0 for null and "".
    KELTO_METHOD(public_static, int32_t, StringToHash, (Ref<System::String> name));
    KELTO_METHOD(public, void, SetTrigger, (Ref<System::String> name));
    KELTO_METHOD(public, void, ResetTrigger, (Ref<System::String> name));
    KELTO_METHOD(public, Ref<Object>, get_runtimeAnimatorController, ());

private:
    KELTO_METHOD(private, void, SetTriggerString, (Ref<System::String> name));
    KELTO_METHOD(private, void, ResetTriggerString, (Ref<System::String> name));
};

struct AnimationInfo
{
    // The record holds an instance ID and no reference, so get_clip has to find the clip from that
    // number when it is called.
    KELTO_VALUE_STRUCT(AnimationInfo)
    KELTO_FIELD(private, int32_t, m_ClipInstanceID);
    KELTO_FIELD(private, float, m_Weight);

    KELTO_METHOD(public, Ref<AnimationClip>, get_clip, ());
    KELTO_METHOD(public, float, get_weight, ());
};

struct AnimatorStateInfo
{
    // No text is stored here: MatchesName and MatchesTag take a string but can compare it only
    // through the int32 fields. m_Loop is a whole int32 although get_isLooping answers a bool.
    KELTO_VALUE_STRUCT(AnimatorStateInfo)
    KELTO_FIELD(private, int32_t, m_Name);
    KELTO_FIELD(private, int32_t, m_Path);
    KELTO_FIELD(private, float, m_NormalizedTime);
    KELTO_FIELD(private, float, m_Length);
    KELTO_FIELD(private, int32_t, m_Tag);
    KELTO_FIELD(private, int32_t, m_Loop);

    KELTO_METHOD(public, bool, MatchesName, (Ref<System::String> name));
    KELTO_METHOD(public, int32_t, get_stateHash, ());
    KELTO_METHOD(public, float, get_normalizedTime, ());
    KELTO_METHOD(public, float, get_length, ());
    KELTO_METHOD(public, int32_t, get_tagHash, ());
    KELTO_METHOD(public, bool, MatchesTag, (Ref<System::String> tag));
    KELTO_METHOD(public, bool, get_isLooping, ());
};
// Six four-byte fields make 6 * 4 = 24 bytes. Adding, removing or widening one stops the build
// here, before native code can fill a record of another shape.
static_assert(sizeof(AnimatorStateInfo) == 24);

struct AnimatorTransitionInfo
{
    // Two int32 values and a float, 12 bytes in all. The transition's own name and the user's name
    // are kept apart, so a match on one says nothing about the other.
    KELTO_VALUE_STRUCT(AnimatorTransitionInfo)
    KELTO_FIELD(private, int32_t, m_Name);
    KELTO_FIELD(private, int32_t, m_UserName);
    KELTO_FIELD(private, float, m_NormalizedTime);

    KELTO_METHOD(public, bool, MatchesName, (Ref<System::String> name));
    KELTO_METHOD(public, bool, MatchesUserName, (Ref<System::String> name));
    KELTO_METHOD(public, int32_t, get_transitionHash, ());
    KELTO_METHOD(public, int32_t, get_userNameHash, ());
    KELTO_METHOD(public, float, get_normalizedTime, ());
};

struct HumanLimit
{
    KELTO_VALUE_STRUCT(HumanLimit)
    KELTO_FIELD(private, Vector3, m_Min);
    KELTO_FIELD(private, Vector3, m_Max);
    KELTO_FIELD(private, Vector3, m_Center);
    KELTO_FIELD(private, float, m_AxisLength);
    KELTO_FIELD(private, int32_t, m_UseDefaultValues);
};

struct HumanBone
{
    KELTO_VALUE_STRUCT(HumanBone)
    KELTO_FIELD(private, Ref<System::String>, m_BoneName);
    KELTO_FIELD(private, Ref<System::String>, m_HumanName);
    // Embedded by value, so a change to HumanLimit also changes the size of HumanBone.
    KELTO_FIELD(public, HumanLimit, limit);

    KELTO_METHOD(public, Ref<System::String>, get_boneName, ());
    KELTO_METHOD(public, void, set_boneName, (Ref<System::String> value));
    KELTO_METHOD(public, Ref<System::String>, get_humanName, ());
    KELTO_METHOD(public, void, set_humanName, (Ref<System::String> value));
};

struct SkeletonBone
{
    KELTO_VALUE_STRUCT(SkeletonBone)
    KELTO_FIELD(public, Ref<System::String>, name);
    KELTO_FIELD(public, Vector3, position);
    KELTO_FIELD(public, Quaternion, rotation);
    KELTO_FIELD(public, Vector3, scale);
    KELTO_FIELD(public, int32_t, transformModified);
};
} // namespace KeltoEngine
