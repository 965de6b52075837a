// The animator's script side and its records. The animator's own calls are
// resolved on first use.
#include "ScriptingApi/Animation/Animator.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/EngineObjectCalls_Local.h"

namespace KeltoEngine
{
namespace
{
using NameCall = void (*)(System::Object*, System::String*);
} // namespace

int32_t Animator::StringToHash(Ref<System::String> name)
{
    // A static call: only the string is passed, with no object in front, unlike the calls that use
    // NameCall.
    return KELTO_ICALL(int32_t (*)(System::String*), "KeltoEngine.Animator::StringToHash(System.String)")(name.Get());
}
void Animator::SetTrigger(Ref<System::String> name) { SetTriggerString(name); }
void Animator::ResetTrigger(Ref<System::String> name) { ResetTriggerString(name); }
void Animator::SetTriggerString(Ref<System::String> name)
{
    // Set and reset share one function type, so only the signature string tells them apart.
    KELTO_ICALL(NameCall, "KeltoEngine.Animator::SetTriggerString(System.String)")(this, name.Get());
}
void Animator::ResetTriggerString(Ref<System::String> name)
{
    KELTO_ICALL(NameCall, "KeltoEngine.Animator::ResetTriggerString(System.String)")(this, name.Get());
}
Ref<Object> Animator::get_runtimeAnimatorController()
{
    return EngineResult<Object>(KELTO_ICALL(System::Object * (*)(System::Object*),
                                            "KeltoEngine.Animator::get_runtimeAnimatorController()")(this));
}

Ref<AnimationClip> AnimationInfo::get_clip()
{
    // An instance ID of 0 means no clip; the result is then a null reference and no native call is
    // made.
    if (m_ClipInstanceID == 0)
        return Ref<AnimationClip>();
    // The record holds only the ID, so the clip is looked up again on every call.
    return EngineResult<AnimationClip>(
        KELTO_ICALL(System::Object * (*)(int32_t),
                    "KeltoEngine.AnimationInfo::ClipInstanceToScriptingObject(System.Int32)")(m_ClipInstanceID));
}
float AnimationInfo::get_weight() { return m_Weight; }

bool AnimatorStateInfo::MatchesName(Ref<System::String> name)
{
    const int32_t hash = Animator::StringToHash(name);
    // Accepts a match with either hash: if m_Name is 17 and m_Path is 90, a name that hashes to 17
    // or to 90 matches. Only hashes are compared, so two names with the same hash can't be told
    // apart.
    return hash == m_Name || hash == m_Path;
}
// Returns m_Path, not m_Name, so a name that passes MatchesName may still hash to a different
// value than this one.
int32_t AnimatorStateInfo::get_stateHash() { return m_Path; }
float AnimatorStateInfo::get_normalizedTime() { return m_NormalizedTime; }
float AnimatorStateInfo::get_length() { return m_Length; }
int32_t AnimatorStateInfo::get_tagHash() { return m_Tag; }
bool AnimatorStateInfo::MatchesTag(Ref<System::String> tag) { return Animator::StringToHash(tag) == m_Tag; }
// Any non-zero value counts as looping, not just 1.
bool AnimatorStateInfo::get_isLooping() { return m_Loop != 0; }

// Checks m_Name only; the user name is a separate hash with its own test below, and neither method
// falls back to the other.
bool AnimatorTransitionInfo::MatchesName(Ref<System::String> name) { return Animator::StringToHash(name) == m_Name; }
bool AnimatorTransitionInfo::MatchesUserName(Ref<System::String> name)
{
    return Animator::StringToHash(name) == m_UserName;
}
int32_t AnimatorTransitionInfo::get_transitionHash() { return m_Name; }
int32_t AnimatorTransitionInfo::get_userNameHash() { return m_UserName; }
float AnimatorTransitionInfo::get_normalizedTime() { return m_NormalizedTime; }

Ref<System::String> HumanBone::get_boneName() { return m_BoneName; }
// Changes this record only; no native call is made.
void HumanBone::set_boneName(Ref<System::String> value) { m_BoneName = value; }
Ref<System::String> HumanBone::get_humanName() { return m_HumanName; }
void HumanBone::set_humanName(Ref<System::String> value) { m_HumanName = value; }
} // namespace KeltoEngine

// The empty bodies add no interfaces. HumanLimit and SkeletonBone have no methods defined above
// but are registered all the same.
KELTO_REGISTER_CLASS(KeltoEngine::Animator, "KeltoEngine", "KeltoEngine", "Animator") {}
KELTO_REGISTER_CLASS(KeltoEngine::AnimationInfo, "KeltoEngine", "KeltoEngine", "AnimationInfo") {}
KELTO_REGISTER_CLASS(KeltoEngine::AnimatorStateInfo, "KeltoEngine", "KeltoEngine", "AnimatorStateInfo") {}
KELTO_REGISTER_CLASS(KeltoEngine::AnimatorTransitionInfo, "KeltoEngine", "KeltoEngine", "AnimatorTransitionInfo") {}
KELTO_REGISTER_CLASS(KeltoEngine::HumanLimit, "KeltoEngine", "KeltoEngine", "HumanLimit") {}
KELTO_REGISTER_CLASS(KeltoEngine::HumanBone, "KeltoEngine", "KeltoEngine", "HumanBone") {}
KELTO_REGISTER_CLASS(KeltoEngine::SkeletonBone, "KeltoEngine", "KeltoEngine", "SkeletonBone") {}
