#pragma once
// What the audio script tests and the script filter benchmark share: the
// engine started as the player starts it for audio (the player's managers,
// the audio classes and module, the audio internal calls, the scripting
// runtime with the engine image and an "Assembly-CSharp" image of C++
// script filters) on a virtual clock, and those filters.
//
// Thread: main thread, except the filters' methods (the mixing thread).

#include "ScriptingApi/Testing/RootObjects.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include <atomic>
#include <cstdint>

namespace AudioScripts
{
using namespace Aotrun;

// Blocks every filter of this image has been handed so far (any thread).
std::atomic<int32_t>& FilterBlocks();

// Halves every sample.
class HalvingFilter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(HalvingFilter, KeltoEngine::ScriptBehaviour)

private:
    void OnAudioFilterRead(Ref<Array<float>> data, int32_t channels);
};

// Zeroes the block, then raises "filter failed".
class ThrowingFilter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ThrowingFilter, KeltoEngine::ScriptBehaviour)

private:
    void OnAudioFilterRead(Ref<Array<float>> data, int32_t channels);
};

// Writes a 441 Hz sine of amplitude 0.25 into every channel, whatever came in.
class SineFilter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SineFilter, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, double, phase);

private:
    void OnAudioFilterRead(Ref<Array<float>> data, int32_t channels);
};
} // namespace AudioScripts

class AudioManager;
class VirtualClock;
namespace AudioKit
{
enum class OutputType : int;
}

// Starts the engine once (later calls do nothing); the clock that drives it.
// registerImage, when given, registers the "Assembly-CSharp" image in place
// of the filters' (for the tests of another image's scripts).
VirtualClock& StartAudioScriptEngine(void (*registerImage)() = nullptr);
void StopAudioScriptEngine();

// An audio manager from code placed in the context; its AwakeAfterLoad
// starts the kit on output. Stopped, it closes the kit and leaves the slot.
AudioManager* StartAudioScriptManager(AudioKit::OutputType output);
void StopAudioScriptManager(AudioManager* manager);
