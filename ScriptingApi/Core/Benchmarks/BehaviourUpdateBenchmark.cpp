// The player loop's Update pass over 256 behaviours on their own game
// objects: ours are script components whose managed Update the pass calls
// through the scripting layer and the runtime; the peer is a native
// Behaviour subclass whose C++ Update (a virtual call from the same pass)
// does the same work. Both passes run the same manager code; only the call
// into the behaviour differs.
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDefines.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace BehaviourUpdateBench
{
using namespace Aotrun;

// The measured script component. Its Update must do the same work as NativeMover::Update, or the
// comparison would measure more than the call.
class ScriptMover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ScriptMover, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, int32_t, frames);
    KELTO_METHOD(public_virtual, void, Update, ());
};

// Kept out of line so that the body stays a real function reached by a call, as in the native
// peer.
__attribute__((noinline)) void ScriptMover::Update()
{
    x += 2.0f;
    ++frames;
}
} // namespace BehaviourUpdateBench

// The image name here is the one StartEngine adds to the runtime; the two must stay the same.
KELTO_REGISTER_CLASS(BehaviourUpdateBench::ScriptMover, "Assembly-CSharp", "BehaviourUpdateBench", "ScriptMover") {}

// The peer: what an engine-side component looks like in the same list.
class NativeMover : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(NativeMover, Behaviour, 4090, false)
public:
    NativeMover(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void Update() override;
    // Links the node embedded in this object into the manager's list, which is how the Update pass
    // reaches it.
    void AddToManager() override { GetBehaviourManager()->AddBehaviour(m_UpdateNode, 0); }
    // Unlinking the node is enough to leave the pass, as the node is a member and has no storage
    // of its own to free.
    void RemoveFromManager() override { m_UpdateNode.Unlink(); }

    float x = 0;
    int32_t frames = 0;

private:
    // Built with this, so that the list entry leads back to its behaviour.
    BehaviourListNode m_UpdateNode{this};
};

KELTO_IMPLEMENT_OBJECT(NativeMover)

__attribute__((noinline)) void NativeMover::Update()
{
    x += 2.0f;
    ++frames;
}

namespace BehaviourUpdateBench
{
namespace
{
// Used both to build the set and to count the processed items, so the per-item rate follows when
// it is changed.
constexpr int kBehaviours = 256;

// Game objects with one behaviour each, destroyed with the set; one warm-up
// pass runs the scripts' pending starts.
class MoverSet
{
public:
    explicit MoverSet(bool script)
    {
        for (int i = 0; i < kBehaviours; ++i)
        {
            Kelto::GameObject* gameObject = Kelto::CreateGameObject("Mover", {"Transform"});
            Behaviour* behaviour = nullptr;
            if (script)
            {
                // The component is produced by class ID, reset to defaults and given its script
                // class before it is attached to the game object below. The native branch follows
                // the same order without the script class step.
                auto* component = static_cast<::ScriptBehaviour*>(
                    Object::Produce(ClassID::ScriptBehaviour, 0, kMemBaseObject, kRegisterNow));
                component->ResetToDefaults();
                component->SetScriptClass(ScriptMover::GetClass());
                behaviour = component;
            }
            else
            {
                behaviour = static_cast<Behaviour*>(
                    Object::Produce(NativeMover::kClassID, 0, kMemBaseObject, kRegisterNow));
                behaviour->ResetToDefaults();
            }
            gameObject->AddComponentInternal(*behaviour);
            m_Objects.push_back(gameObject);
        }
        // Runs before RunPasses enters its timed loop, so the one-time start work isn't measured.
        GetBehaviourManager()->Update();
    }
    ~MoverSet()
    {
        for (Kelto::GameObject* gameObject : m_Objects)
            Kelto::DestroyObjectChecked(gameObject, false);
    }
    // The set destroys the objects behind its raw pointers, so a copy would destroy them a second
    // time.
    MoverSet(const MoverSet&) = delete;
    MoverSet& operator=(const MoverSet&) = delete;

private:
    std::vector<Kelto::GameObject*> m_Objects;
};

void RunPasses(benchmark::State& state, bool script)
{
    // Built before the timed loop and destroyed after it, so creating and destroying the objects
    // stays out of the timing.
    MoverSet set(script);
    BehaviourManager* manager = GetBehaviourManager();
    for (auto _ : state)
    {
        manager->Update();
        // Makes the compiler treat memory as read and written here, so the field updates of a pass
        // count as observable work.
        benchmark::ClobberMemory();
    }
    // One iteration updates 256 behaviours, so 1000 iterations report 256000 items and the rate
    // reads as behaviours per second.
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}

void BM_ScriptUpdatePass(benchmark::State& state) { RunPasses(state, true); }
void BM_NativeUpdatePass(benchmark::State& state) { RunPasses(state, false); }

BENCHMARK(BM_ScriptUpdatePass);
BENCHMARK(BM_NativeUpdatePass);

void StartEngine()
{
    // Adds NativeMover's registration while the class table is being built, so that
    // Object::Produce can later create it by its class ID.
    BuildPlayerClassTable([] {
        RegisterClassCallbacks(NativeMover::kClassID, &NativeMover::RegisterClass, nullptr, nullptr, nullptr);
    });
    // Both images are announced before the runtime is initialized below. The Assembly-CSharp
    // callback touches ScriptMover's class, the only script class this benchmark defines.
    RegisterKeltoEngineImage();
    aotrun_add_image("Assembly-CSharp", [] { ScriptMover::GetClass(); });
    const char* const arguments[] = {""};
    InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    // The managers follow the runtime, and the player loop managers must exist before a MoverSet
    // is built, since its constructor already runs an Update pass.
    InstallTestScriptingManager();
    CreatePlayerLoopManagers();
    SetIsPlaying(true);
}
} // namespace
} // namespace BehaviourUpdateBench

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_behaviour_update",
                           "the Update pass over script behaviours against native behaviours");
    // Arguments are handled before the engine starts, so a failed Initialize exits with 1 and no
    // engine to shut down.
    if (!report.Initialize(&argc, argv))
        return 1;
    BehaviourUpdateBench::StartEngine();
    // The two names must match the functions given to BENCHMARK, as the report pairs the results
    // by these strings.
    report.AddComparison("Update pass: script behaviours vs native behaviours", "BM_ScriptUpdatePass",
                         "BM_NativeUpdatePass");
    report.AddNote("256 behaviours on their own game objects, one pass of the behaviour manager per iteration "
                   "(real time per pass). Ours: script components whose managed Update adds to two fields, called "
                   "by the pass through the scripting layer and the runtime; the peer: a native Behaviour whose "
                   "virtual Update does the same, called by the same pass.");
    return report.Run();
}
