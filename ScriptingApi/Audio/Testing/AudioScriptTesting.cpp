/*
 * Brings up enough of the player for scripts to filter and play sound, and supplies the script
 * filters that run in it. StartAudioScriptEngine sets up the clock, classes, script images,
 * internal calls and managers once per process. StartAudioScriptManager then adds an audio
 * manager, whose lifetime is separate from the engine's. The filters run on the mixing thread and
 * count their blocks in one shared atomic, which callers reach through FilterBlocks.
 */
#include "ScriptingApi/Audio/Testing/AudioScriptTesting.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Scripting/AudioBindings/AudioBindings.h"
#include "Runtime/Scripting/AudioBindings/AudioModule.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Audio/AudioClassList.h"
#include "Runtime/Audio/AudioManager.h"

#include "Platform/AudioKit/AudioKit.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace AudioScripts
{
namespace
{
// Atomic because the mixing thread adds while other threads read. Nothing here resets it, so a
// reader compares against an earlier value.
std::atomic<int32_t> s_FilterBlocks{0};
} // namespace

std::atomic<int32_t>& FilterBlocks() { return s_FilterBlocks; }

void HalvingFilter::OnAudioFilterRead(Ref<Array<float>> data, int32_t)
{
    for (int32_t i = 0; i < data->Length(); ++i)
        data[i] = data[i] * 0.5f;
    s_FilterBlocks.fetch_add(1);
}

void ThrowingFilter::OnAudioFilterRead(Ref<Array<float>> data, int32_t)
{
    for (int32_t i = 0; i < data->Length(); ++i)
        data[i] = 0.0f;
    // Counted before the raise, which leaves the method, so a failing block is counted too.
    s_FilterBlocks.fetch_add(1);
    Raise<System::InvalidOperationException>("filter failed");
}

void SineFilter::OnAudioFilterRead(Ref<Array<float>> data, int32_t channels)
{
    // Radians per frame at 44100 frames per second: 441 / 44100 is a hundredth of a turn, so one
    // period takes 100 frames.
    const double step = 2.0 * 3.14159265358979323846 * 441.0 / 44100.0;
    // Samples are interleaved: with 2048 floats and 2 channels, frame runs from 0 to 1023 and the
    // last index is 1023 * 2 + 1 = 2047.
    for (int32_t frame = 0; frame * channels < data->Length(); ++frame)
    {
        const float value = float(0.25 * std::sin(phase));
        for (int32_t channel = 0; channel < channels; ++channel)
            data[frame * channels + channel] = value;
        // phase is a field, so the next block continues the wave where this one ended, without a
        // jump at the border.
        phase += step;
    }
    s_FilterBlocks.fetch_add(1);
}
} // namespace AudioScripts

KELTO_REGISTER_CLASS(AudioScripts::HalvingFilter, "Assembly-CSharp", "", "HalvingFilter") {}
KELTO_REGISTER_CLASS(AudioScripts::ThrowingFilter, "Assembly-CSharp", "", "ThrowingFilter") {}
KELTO_REGISTER_CLASS(AudioScripts::SineFilter, "Assembly-CSharp", "", "SineFilter") {}

namespace
{
// Declared before the scope that is built on it, so at exit the scope is destroyed first.
VirtualClock s_Clock;
std::unique_ptr<ScopedMonotonicClock> s_ClockScope;
std::unique_ptr<ScopedPlayerServices> s_Services;

bool s_Started = false;
} // namespace

VirtualClock& StartAudioScriptEngine(void (*registerImage)())
{
    // The flag stays set after StopAudioScriptEngine, so a later call starts nothing and ignores
    // its registerImage.
    if (s_Started)
        return s_Clock;
    s_Started = true;
    // The virtual clock goes in first, so the startup steps below already run on it.
    s_ClockScope = std::make_unique<ScopedMonotonicClock>(s_Clock);
    BuildPlayerClassTable(&RegisterAudioClasses);

    // Both images have to be registered before InitializeScriptingRuntime starts the runtime.
    RegisterKeltoEngineImage();
    if (registerImage)
        registerImage();
    else
        aotrun_add_image("Assembly-CSharp", [] {
            AudioScripts::HalvingFilter::GetClass();
            AudioScripts::ThrowingFilter::GetClass();
            AudioScripts::SineFilter::GetClass();
        });
    const char* const arguments[] = {""};
    InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    RegisterAudioInternalCalls();

    InstallTestScriptingManager();

    // Default player services, held until the process ends because nothing resets the pointer.
    s_Services = std::make_unique<ScopedPlayerServices>(PlayerServices());
    CreateManagerInSlot<TimeManager>(ManagerContext::kTimeManager);
    CreateManagerInSlot<InputManager>(ManagerContext::kInputManager);
    CreateManagerInSlot<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    CreateManagerInSlot<BuildSettings>(ManagerContext::kBuildSettings);
    CreateManagerInSlot<PlayerSettings>(ManagerContext::kPlayerSettings);
    SetIsPlaying(true);
    InstallAudioModule();
    return s_Clock;
}

void StopAudioScriptEngine()
{
    // Just the module is taken out; the runtime, the managers and the clock stay. Without an
    // earlier start this does nothing.
    if (s_Started)
        UninstallAudioModule();
}

AudioManager* StartAudioScriptManager(AudioKit::OutputType output)
{
    AudioKit::SetDefaultOutput(output, nullptr);
    auto* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
    // The manager is made in code, with no loaded data, so defaults are applied and the awake call
    // is made by hand.
    manager->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeAfterLoad(kAwakePlain);
    return manager;
}

void StopAudioScriptManager(AudioManager* manager)
{
    // The kit closes while the manager is still in its slot; the slot is then cleared before the
    // object goes, so the context never holds a destroyed manager.
    manager->CloseAudio();
    SetManagerInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(manager);
}

