/*
 * Brings up a small engine around the audio classes, makes an audio manager in it and takes it
 * down again. The start registers classes before it builds the message handlers, and the stop
 * destroys the remaining objects before it removes the tables and object model they rely on. The
 * manager can be made only between the two calls.
 */
#include "Runtime/Audio/Testing/AudioTestEngine.h"

#include "Runtime/Audio/AudioClassList.h"
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include "Platform/AudioKit/AudioKit.h"

#include <vector>

void StartAudioTestEngine()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterAudioClasses();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    RunClassInitHooks();
    RunClassPostInitHooks();
    BuildMessageHandlers();
}

void StopAudioTestEngine()
{
    std::vector<int32_t> remaining;
    // The IDs are gathered first because destroying objects would change the map during the walk.
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
    RunClassCleanupHooks();
    ReleaseMessageIdentifierList();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
}

AudioManager* CreateAudioManagerForTest(AudioKit::OutputType output)
{
    // The output is chosen before the manager awakes, since awaking starts the kit on it.
    AudioKit::SetDefaultOutput(output, nullptr);
    auto* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
    manager->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeAfterLoad(kAwakePlain);
    return manager;
}
