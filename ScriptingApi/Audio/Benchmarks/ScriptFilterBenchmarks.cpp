// One block through a script audio filter (attach the mixing thread, copy
// into the shared float array, invoke "OnAudioFilterRead", copy back) beside
// a native custom unit of the same kit doing the same arithmetic. Both run on
// a thread other than the main one, as the mixer does. Ratio ours / peer.
#include "ScriptingApi/Audio/Testing/AudioScriptTesting.h"

#include "Runtime/Scripting/AudioBindings/AudioCustomFilter.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/AudioKit/AudioKit.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace
{
// The benchmark names and the report texts spell out 1024 frames and stereo, so they have to
// change together with these two constants.
constexpr unsigned kFrames = 1024;
constexpr int kChannels = 2;

// Both units are set by main before the benchmark thread starts and are just read from then on, so
// they need no lock.
AudioKit::DSP* s_ScriptUnit = nullptr;
AudioKit::DSP* s_NativeUnit = nullptr;

AudioKit::Result HalveRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int)
{
    void* userData = nullptr;
    // The user data is not used afterwards; fetching it keeps this callback's work in line with
    // the script filter's, which makes the same request.
    state->instance->getUserData(&userData);
    // length counts frames, while the buffers hold interleaved samples: 1024 frames of 2 channels
    // make 2048 floats.
    const unsigned count = length * unsigned(inChannels);
    for (unsigned i = 0; i < count; ++i)
        out[i] = in[i] * 0.5f;
    return AudioKit::Result::Ok;
}

// Runs one read callback in the timed loop. The callback is a template argument, so both
// benchmarks share this harness and differ in the callback and its unit alone.
template<AudioKit::Result (*Read)(FMOD_DSP_STATE*, float*, float*, unsigned, int, int)>
void Block(benchmark::State& state, AudioKit::DSP* unit)
{
    // The input is never written to, so each iteration halves the same 0.25 to 0.125 and costs do
    // not drift with the signal.
    std::vector<float> in(kFrames * kChannels, 0.25f), out(in.size());
    FMOD_DSP_STATE dspState;
    dspState.instance = unit;
    for (auto _ : state)
    {
        Read(&dspState, in.data(), out.data(), kFrames, kChannels, kChannels);
        // Keeps the compiler from dropping the writes to a buffer that nothing reads.
        benchmark::DoNotOptimize(out.data());
    }
    // Items are frames, not samples, so a stereo block counts as 1024.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void ScriptFilter(benchmark::State& state) { Block<&AudioCustomFilter::ReadCallback>(state, s_ScriptUnit); }
void NativeUnit(benchmark::State& state) { Block<&HalveRead>(state, s_NativeUnit); }
} // namespace

int main(int argc, char** argv)
{
    StartAudioScriptEngine();
    // The output has to be chosen before AwakeAfterLoad below, the call that starts the kit on it.
    AudioKit::SetDefaultOutput(AudioKit::OutputType::Memory, nullptr);
    auto* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
    manager->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeAfterLoad(kAwakePlain);

    Kelto::GameObject* object = Kelto::CreateGameObject("filter", {"Transform"});
    auto* script = static_cast<ScriptBehaviour*>(Kelto::AddComponent(*object, ClassID::ScriptBehaviour, nullptr));
    System::Object* instance = Aotrun::CreateInstance(AudioScripts::HalvingFilter::GetClass());
    // The script class comes from the default image that StartAudioScriptEngine registers when it
    // is given no image function.
    script->SetScriptClass(GetScriptingObjectClass(instance), instance);
    s_ScriptUnit = script->GetAudioFilterUnit(true);
    FMOD_DSP_DESCRIPTION description;
    description.read = &HalveRead;
    description.userdata = object;
    manager->GetKitSystem()->createDSP(&description, &s_NativeUnit);
    // createDSP's result is not looked at; a unit that is still null ends the run here, before a
    // callback could be handed a null instance.
    if (!s_ScriptUnit || !s_NativeUnit)
        return 1;

    // These names are the keys that AddComparison uses below, so both places must match.
    benchmark::RegisterBenchmark("Block1024/ScriptFilter", ScriptFilter)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("Block1024/NativeUnit", NativeUnit)->Unit(benchmark::kMicrosecond)->UseRealTime();
    BenchmarkReport report("kelto_bench_script_filter",
                           "a script audio filter's block against a native custom unit doing the same arithmetic");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("one stereo block of 1024 frames halved: native custom unit", "Block1024/ScriptFilter",
                         "Block1024/NativeUnit");
    report.AddNote("Ours: the script filter's read callback as the kit calls it on its mixing thread: the unit's "
                   "user data, the thread attached to the scripting runtime and detached again, the block copied "
                   "into the shared float array, OnAudioFilterRead of a C++ script behaviour halving every sample "
                   "through the managed array's checked indexer, and the array copied to the output.");
    report.AddNote("Peer: a native custom unit of the same kit whose read callback takes its user data and halves "
                   "the block from input to output.");
    // Off the main thread, where the mixer runs (so the attach is measured).
    int status = 0;
    std::thread mixer([&] { status = report.Run(); });
    // The thread writes status and runs the native unit, so it has to end before the one is read
    // and the other released.
    mixer.join();
    s_NativeUnit->release();
    return status;
}
