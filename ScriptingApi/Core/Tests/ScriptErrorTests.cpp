// Script errors as a developer reads them in the log: the exception with its
// message, and a stack whose frames name the script's methods (a coroutine's
// body after its generator method) with the file and line of each.
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Log/Log.h"

#include <string>
#include <vector>

namespace ScriptErrors
{
using namespace Aotrun;

// Lines the tests expect in the stack texts, set where the line is.
int g_UpdateCallLine = 0;
int g_SpawnLine = 0;
int g_WaveLine = 0;
int g_DestroyedLine = 0;

class WaveSpawner : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(WaveSpawner, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<WaveSpawner>, leader); // never set
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, kept);
    KELTO_FIELD(public, int32_t, spawned);
    KELTO_FIELD(public, bool, armed); // Update spawns
    KELTO_METHOD(public, void, Spawn, ());
    KELTO_METHOD(public, Enumerator, SpawnWaves, (float delay));
    KELTO_METHOD(public, void, Rename, ());
    void Update();
};

void WaveSpawner::Spawn()
{
    g_SpawnLine = __LINE__ + 1;
    leader->spawned += 1;
}

void WaveSpawner::Update()
{
    if (!armed)
        return;
    g_UpdateCallLine = __LINE__ + 1;
    Spawn();
}

Enumerator WaveSpawner::SpawnWaves(float delay)
{
    co_yield nullptr;
    spawned = static_cast<int32_t>(delay);
    g_WaveLine = __LINE__ + 1;
    leader->spawned += 1;
}

void WaveSpawner::Rename()
{
    g_DestroyedLine = __LINE__ + 1;
    kept->set_name("again"_s);
}
} // namespace ScriptErrors

KELTO_REGISTER_CLASS(ScriptErrors::WaveSpawner, "Assembly-CSharp", "Game", "WaveSpawner") {}

namespace
{
using namespace ScriptErrors;

struct Entry
{
    std::string message;
    std::string stack;
    LogType type;
};
std::vector<Entry> s_Entries;

void Record(const char* message, const char* stack, LogType type) { s_Entries.push_back({message, stack, type}); }

const std::string kFile = "ScriptingApi/Core/Tests/ScriptErrorTests.cpp";

std::string At(int line) { return " (at " + kFile + ":" + std::to_string(line) + ")"; }

class ScriptErrorTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        s_Entries.clear();
        SetManagedLogCallback(&Record, false);
    }
    void TearDown() override
    {
        SetManagedLogCallback(nullptr, false);
        ScriptBehaviourTest::TearDown();
    }
    Ref<WaveSpawner> MakeSpawner()
    {
        ScriptBehaviour& behaviour = Attach<WaveSpawner>(MakeObject("Spawner"));
        return InstanceOf<WaveSpawner>(behaviour);
    }
};
} // namespace

TEST_F(ScriptErrorTest, NullDereferenceNamesEveryScriptFrameWithItsFileAndLine)
{
    MakeSpawner()->armed = true;
    Frame(); // Update -> Spawn -> leader->spawned: the frame goes on
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].type, LogType::Exception);
    EXPECT_EQ(s_Entries[0].message, "NullReferenceException: Object reference not set to an instance of an object");
    const std::string expected = "Game.WaveSpawner.Spawn ()" + At(g_SpawnLine) + "\n" + "Game.WaveSpawner.Update ()" +
                                 At(g_UpdateCallLine) + "\n";
    EXPECT_EQ(s_Entries[0].stack.rfind(expected, 0), 0u) << s_Entries[0].stack;

    Frame(); // and again next frame
    EXPECT_EQ(s_Entries.size(), 2u);
}

TEST_F(ScriptErrorTest, CoroutineFramesAreNamedAfterTheirMethod)
{
    Ref<WaveSpawner> spawner = MakeSpawner();
    EXPECT_TRUE(spawner->StartCoroutine(spawner->SpawnWaves(2.0f))); // runs to its first co_yield
    EXPECT_TRUE(s_Entries.empty());
    Frame(); // resumes it: leader->spawned
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].message, "NullReferenceException: Object reference not set to an instance of an object");
    EXPECT_EQ(s_Entries[0].stack.rfind("Game.WaveSpawner.SpawnWaves (System.Single)" + At(g_WaveLine) + "\n", 0), 0u)
        << s_Entries[0].stack;
    EXPECT_EQ(s_Entries[0].stack.find("MoveNext"), std::string::npos) << s_Entries[0].stack;
    EXPECT_EQ(spawner->spawned, 2);
}

TEST_F(ScriptErrorTest, UsingADestroyedObjectSaysWhichAndWhere)
{
    Ref<WaveSpawner> spawner = MakeSpawner();
    spawner->kept = Wrap<KeltoEngine::GameObject>(&MakeObject("Doomed"));
    KeltoEngine::Object::DestroyImmediate(spawner->kept);
    EXPECT_FALSE(spawner->kept); // destroyed equals null

    ScriptingInvocation invocation(FindScriptingMethod(WaveSpawner::GetClass(), "Rename", 0));
    invocation.object = spawner.Get();
    invocation.Invoke();
    ASSERT_EQ(s_Entries.size(), 1u);
    EXPECT_EQ(s_Entries[0].message,
              "NullReferenceException: The object of type 'GameObject' has been destroyed, but a script still uses "
              "it: test the reference (if (target)) before using it, or keep the object alive.");
    // The API method whose internal call found the object gone, then the
    // script's line that called it.
    EXPECT_EQ(s_Entries[0].stack.rfind("KeltoEngine.Object.set_name (System.String) (at ScriptingApi/Core/Object.cpp:", 0),
              0u)
        << s_Entries[0].stack;
    EXPECT_NE(s_Entries[0].stack.find(")\nGame.WaveSpawner.Rename ()" + At(g_DestroyedLine) + "\n"), std::string::npos)
        << s_Entries[0].stack;
}
