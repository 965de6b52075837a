/*
 * Brings the object model up and down for animation tests and makes legacy clips and Animation
 * components in code. StartAnimationEngine has to run before the factories, because they create
 * objects of the classes it registers. StopAnimationEngine destroys the remaining objects while
 * the class tables still exist, and then takes the services down. A clip from NewLegacyTestClip
 * can be passed on to NewLegacyTestAnimation.
 */
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <cmath>
#include <vector>

void StartAnimationEngine(const std::function<void()>& registerExtra, const std::function<void()>& registerHandlers)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    CreateFormerFieldNames();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterAnimationClasses();
    // Last chance for extra classes: RegisterAllClasses follows and works on what has been
    // registered by then.
    if (registerExtra)
        registerExtra();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    RunClassInitHooks();
    // Runs after the message identifiers and the handler table exist, but before
    // BuildMessageHandlers completes the table.
    if (registerHandlers)
        registerHandlers();
    BuildMessageHandlers();
}

void StopAnimationEngine()
{
    std::vector<int32_t> remaining;
    // The IDs are collected first, because destroying objects inside ForEach would change the map
    // during the walk.
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        if (Object* object = Object::FindByInstanceID(instanceID))
            DestroySingleObject(object);
    RunClassCleanupHooks();
    if (GetMessageHandlerTable() != nullptr)
        CleanupMessageHandlers();
    ReleaseMessageIdentifierList();
    DestroyFormerFieldNames();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
}

AnimationClip* NewLegacyTestClip(const char* name, int32_t wrapMode, float length, const char* path, bool turn)
{
    AnimationClip* clip = NewAnimationObject<AnimationClip>();
    clip->SetName(name);
    clip->SetWrapMode(wrapMode);
    Vector3Curve position;
    position.path = path;
    // The slope of 1 matches the rise of length over length seconds, which keeps the curve a
    // straight line: at 0.5 s x is 0.5.
    const Vector3f one(1.0f, 0.0f, 0.0f);
    const KeyframeTpl<Vector3f> keys[] = {{0.0f, Vector3f(0.0f, 0.0f, 0.0f), one, one},
                                          {length, Vector3f(length, 0.0f, 0.0f), one, one}};
    position.curve.Assign(keys, keys + 2);
    clip->GetPositionCurves().push_back(position);
    if (turn)
    {
        QuaternionCurve rotation;
        rotation.path = path;
        // The sine and cosine of 45 degrees are both sqrt(0.5), so (0, s, 0, s) is a turn of 90
        // degrees about y.
        const float s = std::sqrt(0.5f);
        // Zero slopes make the turn start and end at rest, so unlike the position it does not
        // advance evenly with time.
        const Quaternionf zero(0.0f, 0.0f, 0.0f, 0.0f);
        const KeyframeTpl<Quaternionf> turns[] = {{0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), zero, zero},
                                                  {length, Quaternionf(0.0f, s, 0.0f, s), zero, zero}};
        rotation.curve.Assign(turns, turns + 2);
        clip->GetRotationCurves().push_back(rotation);
    }
    // NewAnimationObject woke the clip while it was still empty; this second call comes after the
    // curves are in place.
    clip->AwakeAfterLoad(kAwakePlain);
    return clip;
}

Animation* NewLegacyTestAnimation(const char* name, const std::vector<AnimationClip*>& clips)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObject(name, {"Transform", "Animation"});
    Animation* animation = gameObject->QueryComponent<Animation>();
    animation->SetPlayAutomatically(false);
    // The clips keep the order of the argument, and a clip given twice is listed twice.
    for (AnimationClip* clip : clips)
        animation->GetClips().push_back(PPtr<AnimationClip>(clip));
    return animation;
}
