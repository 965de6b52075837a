// The native-plugin message queue: posts from any thread, delivery passes on
// the main thread that never hold the queue while a receiver runs, messages
// posted during a pass, and what KeltoSendMessage copies.
#include "Runtime/PlatformServices/NativeMessageQueue.h"
#include "Runtime/PlatformServices/NativePluginMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr auto kGenerousWait = std::chrono::seconds(30);

// What the test's receiver saw, "object.method(text)" per message, and what it
// does on each message (may be empty).
std::vector<std::string> s_Delivered;
std::function<void(const NativeMessage&)> s_OnDelivery;

void RecordDelivery(const NativeMessage& message)
{
    s_Delivered.push_back(message.objectName + "." + message.methodName + "(" + message.value.stringValue + ")");
    if (s_OnDelivery)
        s_OnDelivery(message);
}

class NativeMessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetNativeMessageQueue().TakeAll();
        s_Delivered.clear();
        s_OnDelivery = nullptr;
    }
    void TearDown() override
    {
        s_OnDelivery = nullptr;
        GetNativeMessageQueue().TakeAll();
    }
    static size_t DeliverFrame() { return DeliverNativeMessages(GetNativeMessageQueue(), &RecordDelivery); }
};

// Runs body on a new thread and waits for it with a generous bound.
void RunOnThread(const std::function<void()>& body)
{
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool finished = done.wait_for(kGenerousWait) == std::future_status::ready;
    if (!finished)
    {
        thread.detach();
        FAIL() << "the posting thread did not finish: the queue stayed locked";
    }
    thread.join();
}
} // namespace

TEST_F(NativeMessageQueueTest, ThreePostingThreadsArriveInOneFrameInPostingOrder)
{
    // Each thread posts its message only after the one before it has posted,
    // so the posting order is known.
    std::mutex mutex;
    std::condition_variable turnChanged;
    int turn = 0;
    std::vector<std::thread> threads;
    bool timedOut = false;
    for (int index = 0; index < 3; ++index)
    {
        threads.emplace_back([&, index] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!turnChanged.wait_for(lock, kGenerousWait, [&] { return turn == index; }))
            {
                timedOut = true;
                return;
            }
            const std::string text = "from thread " + std::to_string(index);
            KeltoSendMessage("Ads", "OnResult", text.c_str());
            ++turn;
            turnChanged.notify_all();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_FALSE(timedOut) << "a posting thread never got its turn";

    EXPECT_EQ(DeliverFrame(), 3u);
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"Ads.OnResult(from thread 0)", "Ads.OnResult(from thread 1)",
                                                     "Ads.OnResult(from thread 2)"}));
    EXPECT_EQ(DeliverFrame(), 0u) << "the pass leaves the queue empty";
}

TEST_F(NativeMessageQueueTest, ConcurrentPostersKeepEachThreadsOrderAndLoseNothing)
{
    constexpr int kThreads = 3;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                KeltoSendMessage(("T" + std::to_string(t)).c_str(), "M", std::to_string(i).c_str());
        });
    // Frames run while the threads post; every message arrives in some frame.
    size_t delivered = 0;
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (delivered < size_t(kThreads * kPerThread) && std::chrono::steady_clock::now() < deadline)
        delivered += DeliverFrame();
    for (std::thread& thread : threads)
        thread.join();
    delivered += DeliverFrame();
    ASSERT_EQ(delivered, size_t(kThreads * kPerThread));

    std::vector<int> next(kThreads, 0);
    for (const std::string& line : s_Delivered)
    {
        const int t = line[1] - '0';
        const std::string expected = "T" + std::to_string(t) + ".M(" + std::to_string(next[t]) + ")";
        ASSERT_EQ(line, expected) << "thread " << t << " out of order";
        ++next[t];
    }
}

TEST_F(NativeMessageQueueTest, MessagePostedByAHandlerArrivesInTheSameFrame)
{
    KeltoSendMessage("Store", "OnPurchase", "item");
    s_OnDelivery = [](const NativeMessage& message) {
        if (message.methodName == "OnPurchase")
            KeltoSendMessage("Store", "OnReceipt", "receipt");
    };
    EXPECT_EQ(DeliverFrame(), 2u);
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"Store.OnPurchase(item)", "Store.OnReceipt(receipt)"}));
    EXPECT_EQ(GetNativeMessageQueue().GetCount(), 0u);
}

TEST_F(NativeMessageQueueTest, HandlerThatPostsOnEveryDeliveryDoesNotHoldTheFrame)
{
    KeltoSendMessage("Echo", "Ping", "0");
    s_OnDelivery = [](const NativeMessage&) { KeltoSendMessage("Echo", "Ping", "again"); };
    EXPECT_EQ(DeliverFrame(), size_t(kNativeMessageRoundsPerPass));
    // The last repost waits for the next frame, where the same bound applies.
    EXPECT_EQ(GetNativeMessageQueue().GetCount(), 1u);
    EXPECT_EQ(DeliverFrame(), size_t(kNativeMessageRoundsPerPass));
}

TEST_F(NativeMessageQueueTest, OtherThreadsPostWhileAReceiverRuns)
{
    // The queue is not locked while a receiver runs: a producer on another
    // thread finishes its post while the main thread waits for it inside
    // the delivery.
    KeltoSendMessage("Main", "Wait", "");
    s_OnDelivery = [](const NativeMessage& message) {
        if (message.methodName == "Wait")
            RunOnThread([] { KeltoSendMessage("Sdk", "Callback", "done"); });
    };
    DeliverFrame();
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"Main.Wait()", "Sdk.Callback(done)"}));
}

TEST_F(NativeMessageQueueTest, PostCopiesItsStringsAndReadsNullAsEmpty)
{
    char object[] = "Alerts";
    char method[] = "OnButton";
    char text[] = "OK";
    KeltoSendMessage(object, method, text);
    std::memset(object, 'x', sizeof(object) - 1);
    std::memset(method, 'y', sizeof(method) - 1);
    std::memset(text, 'z', sizeof(text) - 1);
    KeltoSendMessage(nullptr, nullptr, nullptr);
    KeltoSendMessage("Alerts", "OnButton", "");

    const std::vector<NativeMessage> queued = GetNativeMessageQueue().TakeAll();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].objectName, "Alerts");
    EXPECT_EQ(queued[0].methodName, "OnButton");
    EXPECT_EQ(queued[0].value.stringValue, "OK");
    for (const NativeMessage& message : queued)
    {
        EXPECT_EQ(message.value.kind, NativeMessageValue::kString);
        EXPECT_EQ(message.value.intValue, -1);
        EXPECT_EQ(message.value.floatValue, -1.0f);
        EXPECT_TRUE(message.value.arrayValue.empty());
    }
    EXPECT_EQ(queued[1].objectName, "");
    EXPECT_EQ(queued[1].methodName, "");
    EXPECT_EQ(queued[1].value.stringValue, "");
    EXPECT_EQ(queued[2].value.stringValue, "");
}
