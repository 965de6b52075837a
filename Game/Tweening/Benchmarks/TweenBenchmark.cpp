// 1,000 move tweens with an update message, over 600 frames of the player
// loop on the virtual clock (1/60 s each), against a C++ loop that writes the
// same eased positions through the transform API and calls each receiver
// directly. Both sides run the player loop over the same scene (1,000
// objects, each with a receiving script); the peer's loop body runs after
// each frame. The move kind's own applier lands with the position tweens:
// the tweens here use an applier doing what that one does (read the
// position, ease three components, write the position, read it back), so the
// figure is the cost of the tween machinery: the per-frame message to each
// component, the easing delegate, the update message by name and the
// progress bookkeeping. Launching (adding the 1,000 components) is outside
// the timing.
#include "Game/GameImage.h"
#include "Game/Tweening/TweenDispatch.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/GcAllocator.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace TweenBench
{
using namespace Aotrun;
using Game::Tweener;
using KeltoEngine::Vector3;
using System::Collections::Hashtable;

constexpr int kTweens = 1000;
constexpr int kFrames = 600;
constexpr double kFrameTime = 1.0 / 60.0;
// At 1/60 s a frame, 9.9 s take about 594 frames, which leaves about six frames of the run for the
// last tweens to finish.
constexpr float kDuration = 9.9f; // every tween ends within the 600 frames

// Counts the update messages it gets. The tweens reach OnStep through the text "OnStep" and the
// direct loop by a plain call, so renaming the method means changing that text as well.
class BenchReceiver : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BenchReceiver, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, int32_t, steps);
    KELTO_METHOD(public, void, OnStep, ());
};

void BenchReceiver::OnStep() { ++steps; }

// Gives each index a fixed target, so both benchmarks move object i to the same place. Index 40
// gives (3, 3.5, -17), from 40 % 37 = 3, 40 % 11 = 7 halved, and 40 % 23 = 17 negated.
Vector3 EndOf(int index) { return Vector3(float(index % 37), float(index % 11) * 0.5f, -float(index % 23)); }

// ExponentialOut, the default curve, as the peer computes it.
float EaseOut(float start, float end, float value)
{
    const float c = end - start;
    // At value 0 the factor is 0 and the result is start. At value 1 it is 1 - 1/1024, so the
    // curve stops just short of end: from 0 to 36 it gives about 35.965.
    return c * (1.0f - std::pow(2.0f, -10.0f * value)) + start;
}

// Fills the three slots MoveApply works on: start, end and the latest eased position. The
// "position" argument must hold a boxed Vector3, as BM_Tweens supplies it.
void MoveGenerate(Tweener& tween)
{
    Ref<Array<Vector3>> slots = Array<Vector3>::New(3);
    slots[0] = tween.get_transform()->get_position();
    slots[1] = Unbox<Vector3>(tween.args->get_Item("position"_s.Get()).Get());
    slots[2] = slots[0];
    tween.vector3Slots = slots;
}

// Needs the slots from MoveGenerate, so that must have run for this tween first. The position is
// read before and after the write, and both readings are kept on the tween.
void MoveApply(Tweener& tween)
{
    Ref<KeltoEngine::Transform> transform = tween.get_transform();
    tween.valueBeforeStep = transform->get_position();
    Ref<Array<Vector3>> slots = tween.vector3Slots;
    const Vector3 start = slots[0], end = slots[1];
    const float p = tween.progress;
    Ref<Game::EaseFunction> ease = tween.easeFunction;
    slots[2] = Vector3(ease->Invoke(start.x, end.x, p), ease->Invoke(start.y, end.y, p), ease->Invoke(start.z, end.z, p));
    transform->set_position(slots[2]);
    // An ease may stop short of its end, as the formula in EaseOut does, so the last step writes
    // the exact target. The test for equality relies on progress being exactly 1 on that step.
    if (p == 1.0f)
        transform->set_position(end);
    tween.valueAfterStep = transform->get_position();
}

Ref<Game::ApplyStep> BindMoveApply(Tweener& tween)
{
    // The lambda keeps a plain pointer, which does not by itself keep the tween alive, so the step
    // must not be invoked once the tween is gone.
    Tweener* self = &tween;
    return Game::ApplyStep::FromLambda([self] { MoveApply(*self); });
}

// One clock for the whole program: StartEngine installs it and Frame advances it, so time in the
// player loop does not depend on how fast the benchmark runs.
VirtualClock s_Clock;

// Three parallel lists: the same index in each belongs to the same object, and the benchmarks rely
// on that.
struct Scene
{
    GcVector<Ref<KeltoEngine::GameObject>> objects;
    GcVector<Ref<KeltoEngine::Transform>> transforms;
    GcVector<Ref<BenchReceiver>> receivers;
};

void Build(Scene& scene)
{
    for (int i = 0; i < kTweens; ++i)
    {
        Kelto::GameObject* native = Kelto::CreateGameObject("Mover", {"Transform"});
        Ref<BenchReceiver> receiver(static_cast<BenchReceiver*>(CreateInstance(BenchReceiver::GetClass())));
        auto* script = static_cast<ScriptBehaviour*>(Kelto::AddComponent(*native, ClassID::ScriptBehaviour, nullptr));
        // Attaches the receiver created above, the same instance that goes into scene.receivers,
        // so the steps read there are those of the attached script.
        script->SetScriptClass(GetScriptingObjectClass(receiver.Get()), receiver.Get());
        Ref<KeltoEngine::GameObject> object(static_cast<KeltoEngine::GameObject*>(GetOrCreateScriptingWrapper(native)));
        scene.objects.push_back(object);
        scene.transforms.push_back(object->get_transform());
        scene.receivers.push_back(receiver);
    }
}

// Destroys the objects at once, so that none is left to take part in the next iteration's frames,
// and only then drops the references.
void TearDown(Scene& scene)
{
    for (const Ref<KeltoEngine::GameObject>& object : scene.objects)
        KeltoEngine::Object::DestroyImmediate(object);
    scene = Scene();
    // BM_Tweens takes a registry count other than 0 as a failed run, so no entry may carry over
    // into a later iteration.
    Tweener::Statics().registry->Clear();
}

void Frame()
{
    // The clock moves first, so the loop that follows runs at the new time.
    s_Clock.Advance(kFrameTime);
    PlayerLoop();
}

// Arg 1: each step sends the update message; 0: no message.
void BM_Tweens(benchmark::State& state)
{
    const bool message = state.range(0) != 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Scene scene;
        Build(scene);
        for (int i = 0; i < kTweens; ++i)
        {
            Ref<Hashtable> table = Tweener::Hash("position"_s, EndOf(i), "duration"_s, kDuration, "kind"_s, "move"_s,
                                                 "mode"_s, "to"_s);
            // The callback entry is added only for Arg 1; for Arg 0 the table has no such key at
            // all.
            if (message)
                table->set_Item("updatecallback"_s.Get(), "OnStep"_s.Get());
            Tweener::Launch(scene.objects[i], Tweener::CleanArgs(table));
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            Frame();
        state.PauseTiming();
        // Stops the program rather than report a time for tweens that did not run. With the
        // message, receiver 0 must have at least 590 of its expected 594 or so steps; in both
        // cases the registry must be empty, which shows that the tweens have ended.
        if ((message && scene.receivers[0]->steps < kFrames - 10) || Tweener::Statics().registry->Count() != 0)
        {
            std::fprintf(stderr, "the tweens did not run their course (%d steps, %d left)\n",
                         scene.receivers[0]->steps, Tweener::Statics().registry->Count());
            std::abort();
        }
        TearDown(scene);
        state.ResumeTiming();
    }
    // One item is one object in one frame, 600,000 an iteration. BM_DirectLoop counts the same
    // way, so the two rates can be compared.
    state.SetItemsProcessed(state.iterations() * kTweens * kFrames);
}

void BM_DirectLoop(benchmark::State& state)
{
    const bool message = state.range(0) != 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Scene scene;
        Build(scene);
        // The loop overwrites the positions, so the starts are copied beforehand; every frame
        // eases from the original start and not from the last result.
        GcVector<Vector3> starts;
        for (const Ref<KeltoEngine::Transform>& transform : scene.transforms)
            starts.push_back(transform->get_position());
        state.ResumeTiming();
        float elapsed = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            Frame();
            // Frame 0 has p = 0 and writes the start. At frame 297 elapsed is about 4.95, p about
            // 0.5 and the ease factor about 0.969. From about frame 594 on p is held at 1, and the
            // writes go on to the last frame.
            const float p = elapsed / kDuration < 1.0f ? elapsed / kDuration : 1.0f;
            for (int i = 0; i < kTweens; ++i)
            {
                const Vector3 start = starts[i], end = EndOf(i);
                scene.transforms[i]->set_position(
                    Vector3(EaseOut(start.x, end.x, p), EaseOut(start.y, end.y, p), EaseOut(start.z, end.z, p)));
                if (message)
                    scene.receivers[i]->OnStep();
            }
            elapsed += float(kFrameTime);
        }
        state.PauseTiming();
        TearDown(scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTweens * kFrames);
}

void StartEngine()
{
    // Static, so that the virtual clock stays installed after this function returns and while the
    // benchmarks run. It goes in before the engine starts, so start-up already runs on it.
    static std::unique_ptr<ScopedMonotonicClock> clock = std::make_unique<ScopedMonotonicClock>(s_Clock);
    // Declared empty here and filled further down, once the scripting runtime is up; being static,
    // the services also outlive this function.
    static std::unique_ptr<ScopedPlayerServices> services;
    BuildPlayerClassTable();

    Game::RegisterGameImage();
    const char* const arguments[] = {""};
    InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    BenchReceiver::GetClass();
    InstallTestScriptingManager();
    ScriptingClass* klass = ScriptingClassFromSystemType(TypeObjectOf<Tweener>().Get());
    EnsureScriptAssetFor(klass);

    services = std::make_unique<ScopedPlayerServices>(PlayerServices());
    CreatePlayerLoopManagers();
    SetIsPlaying(true);

    // The two texts match the "kind" and "mode" entries that BM_Tweens puts in its tables. The row
    // must have both functions before the first tween is launched.
    Game::TweenDispatchRow* row = Game::FindTweenDispatchRow("move"_s.Get(), "to"_s.Get(), false);
    row->generate = &MoveGenerate;
    row->bindApplier = &BindMoveApply;
    // The clock's first frames have a length of their own.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
}

// The argument becomes part of the benchmark's name, as in BM_Tweens/1. The comparisons in main
// look the runs up by these names, so a change here must be made there too.
BENCHMARK(BM_Tweens)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
} // namespace TweenBench

KELTO_REGISTER_CLASS(TweenBench::BenchReceiver, "Assembly-CSharp", "", "BenchReceiver") {}

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_tweening", "1,000 move tweens with an update message over 600 frames");
    if (!report.Initialize(&argc, argv))
        return 1;
    // BENCHMARK only registers the functions, so the engine can start here, after the arguments
    // are accepted and before Run; the benchmark bodies need it running.
    TweenBench::StartEngine();
    report.AddComparison("600 frames of 1,000 tweens with the update message", "BM_Tweens/1", "BM_DirectLoop/1");
    report.AddComparison("the same without a message", "BM_Tweens/0", "BM_DirectLoop/0");
    report.AddNote("Both sides run the player loop over the same 1,000 objects with a receiving script on the "
                   "virtual clock (1/60 s a frame); ours steps a Tweener component per object (easing delegate, "
                   "an applier writing the eased position through the transform API, the update message sent "
                   "by name), the peer a C++ loop after each frame writing the same eased positions through the "
                   "transform API and calling each receiver directly. Adding the components is not timed. One "
                   "thread. /1: an update message every step; /0: none.");
    return report.Run();
}
