// The four-slot thread-attach table.
#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace ScriptingTest;

namespace
{
// A worker thread that runs the steps it is given one at a time, so a test
// can interleave several threads deterministically.
class Worker
{
public:
    Worker() : m_Thread([this] { Loop(); }) {}
    ~Worker()
    {
        Run(nullptr);
        m_Thread.join();
    }

    // Runs step on the worker and waits for it; null ends the worker.
    void Run(std::function<void()> step)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Step = step ? std::move(step) : std::function<void()>([this] { m_Quit = true; });
        m_HasStep = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return !m_HasStep; });
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (!m_Quit)
        {
            m_Changed.wait(lock, [this] { return m_HasStep; });
            m_Step();
            m_HasStep = false;
            m_Changed.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::function<void()> m_Step;
    bool m_HasStep = false;
    bool m_Quit = false;
    std::thread m_Thread;
};
} // namespace

TEST(ScriptingThreadAttach, NestedAttachOnOneThreadDetachesWithTheLastDetach)
{
    Worker worker;
    worker.Run([] {
        EXPECT_FALSE(DetachScriptingThread()); // never attached
        EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
        ScriptingThread* first = AttachScriptingThread(GetScriptingDomain());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(AttachScriptingThread(GetScriptingDomain()), first);
        EXPECT_TRUE(DetachScriptingThread());
        EXPECT_TRUE(IsCurrentThreadAttachedToScripting()); // one attach left
        EXPECT_TRUE(DetachScriptingThread());
        EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
        EXPECT_FALSE(DetachScriptingThread());
    });
}

TEST(ScriptingThreadAttach, FifthThreadIsRefusedUntilASlotFrees)
{
    std::vector<std::unique_ptr<Worker>> holders;
    for (int i = 0; i < kScriptingAttachSlotCount; ++i)
    {
        holders.push_back(std::make_unique<Worker>());
        holders.back()->Run([] { EXPECT_NE(AttachScriptingThread(GetScriptingDomain()), nullptr); });
    }

    // The fifth thread is not attached, and its scope says script code may not run.
    Worker fifth;
    Player* player = Aotrun::New<Player>();
    fifth.Run([player] {
        EXPECT_EQ(AttachScriptingThread(GetScriptingDomain()), nullptr);
        EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
        ScriptingThreadAttachScope attach;
        EXPECT_FALSE(attach.CanRunScripts());
        if (attach.CanRunScripts())
        {
            ScriptingInvocation jump(Player::GetClass(), "Jump");
            jump.object = player;
            jump.Invoke();
        }
    });
    EXPECT_EQ(player->jumps, 0);

    // One holder detaches fully; the fifth thread now attaches (in the freed slot).
    holders[1]->Run([] { EXPECT_TRUE(DetachScriptingThread()); });
    fifth.Run([player] {
        ScriptingThreadAttachScope attach;
        ASSERT_TRUE(attach.CanRunScripts());
        ScriptingInvocation jump(Player::GetClass(), "Jump");
        jump.object = player;
        jump.Invoke();
    });
    EXPECT_EQ(player->jumps, 1);
    fifth.Run([] { EXPECT_FALSE(IsCurrentThreadAttachedToScripting()); }); // the scope detached it

    for (size_t i = 0; i < holders.size(); ++i)
    {
        if (i != 1)
            holders[i]->Run([] { EXPECT_TRUE(DetachScriptingThread()); });
    }
}

TEST(ScriptingThreadAttach, MainThreadScopeTakesNoSlot)
{
    ScriptingThreadAttachScope attach;
    EXPECT_TRUE(attach.CanRunScripts());
    EXPECT_FALSE(DetachScriptingThread());
    EXPECT_TRUE(IsCurrentThreadAttachedToScripting());

    // Attaching the main thread through the table never detaches it from the runtime.
    EXPECT_NE(AttachScriptingThread(GetScriptingDomain()), nullptr);
    EXPECT_TRUE(DetachScriptingThread());
    EXPECT_TRUE(IsCurrentThreadAttachedToScripting());
}
