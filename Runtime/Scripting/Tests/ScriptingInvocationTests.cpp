// Argument blocks and invocations.
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace ScriptingTest;

// The value arguments are added first and the two references last, so the two ways of handing out
// an argument can be checked by index range.
TEST(ScriptingArguments, ValuesPointAtTheirSlotsAndReferencesAreThemselves)
{
    ScriptingArguments arguments;
    arguments.AddInt(-7);
    arguments.AddInt(12);
    arguments.AddFloat(2.5f);
    arguments.AddBoolean(true);
    System::Object* object = Aotrun::New<Helper>();
    arguments.AddObject(object);
    arguments.AddString("text");
    ASSERT_EQ(arguments.GetCount(), 6);
    // Indices 0 to 3 are the int, int, float and boolean, where the argument is the address of its
    // slot. The object and the string at 4 and 5 stay out of this loop because their argument is
    // the reference itself.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(arguments.GetArgument(i), arguments.GetValueSlot(i)) << i;
    EXPECT_EQ(*static_cast<const int32_t*>(arguments.GetArgument(0)), -7);
    EXPECT_EQ(*static_cast<const int32_t*>(arguments.GetArgument(1)), 12);
    EXPECT_EQ(*static_cast<const float*>(arguments.GetArgument(2)), 2.5f);
    // Read as a whole uint32_t, so all four bytes must form 1, not just the first one.
    EXPECT_EQ(*static_cast<const uint32_t*>(arguments.GetArgument(3)), 1u);
    EXPECT_EQ(arguments.GetArgument(4), object);
    EXPECT_EQ(ScriptingStringToCppString(static_cast<ScriptingStringPtr>(arguments.GetArgument(5))), "text");
    const int32_t expectedTypes[] = {ScriptingArguments::kInt,     ScriptingArguments::kInt,
                                     ScriptingArguments::kFloat,   ScriptingArguments::kBoolean,
                                     ScriptingArguments::kObject, ScriptingArguments::kString};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(arguments.GetArgumentType(i), expectedTypes[i]) << i;
    EXPECT_EQ(arguments.GetArgument(6), nullptr); // unused entries stay zero
}

// Adds one managed Player to the manager fixture. Each test gets its own, so its jump count starts
// at 0.
class ScriptingInvocationTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        playerHandle = ScriptingGCHandleNew(Aotrun::New<Player>());
    }
    void TearDown() override
    {
        // The handle goes before the base fixture tears down, the reverse of the order in SetUp.
        ScriptingGCHandleFree(playerHandle);
        ScriptingManagerTest::TearDown();
    }
    // The fixture lives where the collector does not look: a handle keeps the player.
    Player* GetPlayer() const { return static_cast<Player*>(ScriptingGCHandleGetTarget(playerHandle)); }

    ScriptingGCHandle playerHandle = 0;
};

TEST_F(ScriptingInvocationTest, PassesArgumentsAndUnboxesResults)
{
    Player* player = GetPlayer();
    ScriptingInvocation add(Player::GetClass(), "Add");
    add.object = player;
    add.AddInt(40);
    add.AddInt(2);
    // The int result comes back boxed: 40 + 2 arrives as an object that has to be unboxed to read
    // 42.
    ScriptingObjectPtr sum = add.Invoke();
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(Aotrun::Unbox<int32_t>(sum), 42);

    // Both values are needed: false is also the answer for a failed call, so only the true case
    // proves that the result was read.
    for (bool value : {false, true})
    {
        ScriptingInvocation ready(Player::GetClass(), "IsReady");
        ready.object = player;
        ready.AddBoolean(value);
        EXPECT_EQ(ready.InvokeReturningBool(), value);
    }

    // A throwing method is false, and so is one returning something else.
    ScriptingInvocation explode(Player::GetClass(), "Explode");
    explode.object = player;
    // The throw is expected here, and the exception is received through the out parameter instead.
    explode.logException = false;
    explode.AddString("no");
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_FALSE(explode.InvokeReturningBool(&exception));
    EXPECT_NE(exception, nullptr);
    // The invocation still holds 40 and 2, so Add gives 42 again; a boxed Int32 is not a Boolean,
    // and the answer is false although the number is not zero.
    EXPECT_FALSE(add.InvokeReturningBool());

    // By names through the loaded assemblies.
    ScriptingInvocation byName("Assembly-CSharp.dll", "", "Player", "Jump");
    byName.object = player;
    byName.Invoke();
    EXPECT_EQ(player->jumps, 1);
    // A failed lookup leaves a null method in the invocation, whether the method (Fly) or the
    // class (Nobody) is unknown.
    EXPECT_TRUE(ScriptingInvocation("Assembly-CSharp.dll", "", "Player", "Fly").method.IsNull());
    EXPECT_TRUE(ScriptingInvocation("Assembly-CSharp.dll", "", "Nobody", "Jump").method.IsNull());
}

TEST_F(ScriptingInvocationTest, ArgumentCountIsCheckedBeforeCalling)
{
    Player* player = GetPlayer();
    ScriptingInvocation jump(Player::GetClass(), "Jump");
    jump.object = player;
    // Jump takes no parameters, so this one argument is a surplus.
    jump.AddInt(3);
    EXPECT_FALSE(jump.Check());
    EXPECT_EQ(jump.InvokeIfArgumentsMatch(), nullptr);
    EXPECT_EQ(player->jumps, 0);
    // Cuts the arguments down to what the method takes, here from 1 to 0, after which the same
    // invocation passes the check and can be called.
    jump.AdjustArgumentCount();
    EXPECT_EQ(jump.arguments.GetCount(), 0);
    EXPECT_TRUE(jump.Check());
    jump.InvokeIfArgumentsMatch();
    EXPECT_EQ(player->jumps, 1);

    // Too few arguments: the runtime would read missing ones, so nothing is called.
    ConsoleCapture console;
    ScriptingInvocation add(Player::GetClass(), "Add");
    add.object = player;
    add.AddInt(1);
    EXPECT_EQ(add.Invoke(), nullptr);
    EXPECT_TRUE(console.Contains("Managed method Player:Add (System.Int32,System.Int32) takes 2 arguments but was "
                                 "given 1; it was not called."));
    // This form carries no arguments at all, so a method with two parameters is refused here too.
    ScriptingInvocationNoArgs noArgs(FindScriptingMethod(Player::GetClass(), "Add", 2));
    noArgs.object = player;
    EXPECT_EQ(noArgs.Invoke(), nullptr);

    // The null method is never called.
    ScriptingInvocation nothing;
    EXPECT_FALSE(nothing.Check());
    EXPECT_EQ(nothing.Invoke(), nullptr);
}

TEST_F(ScriptingInvocationTest, UnattachedThreadRunsNoManagedCode)
{
    Player* player = GetPlayer();
    ConsoleCapture console;
    // A marker that is never dereferenced: finding null after the join shows that the worker
    // really stored the answer of Invoke.
    ScriptingObjectPtr result = reinterpret_cast<ScriptingObjectPtr>(1);
    std::thread worker([&] {
        ScriptingInvocation jump(Player::GetClass(), "Jump");
        jump.object = player;
        result = jump.Invoke();
    });
    // The join must come before the checks, since result and the jump count are shared with the
    // worker without a lock.
    worker.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(player->jumps, 0);
    EXPECT_TRUE(console.Contains("Managed method Player:Jump () was not called: the calling thread is not attached "
                                 "to the scripting runtime."));
}
