/*
 * Carries messages from any thread to a receiver through a vector guarded by a mutex.
 * KeltoSendMessage copies its strings into a message and posts it; DeliverNativeMessages takes
 * whole batches and calls the receiver for each message. The lock covers only the push, the swap
 * or the count.
 */
#include "Runtime/PlatformServices/NativeMessageQueue.h"

#include "Runtime/PlatformServices/NativePluginMessages.h"

#include <utility>

void NativeMessageQueue::Post(NativeMessage message)
{
    Mutex_AutoLock lock(m_Mutex);
    m_Messages.push_back(std::move(message));
}

std::vector<NativeMessage> NativeMessageQueue::TakeAll()
{
    std::vector<NativeMessage> batch;
    Mutex_AutoLock lock(m_Mutex);
    // Swapping exchanges buffers in constant time, so posters wait only briefly however long the
    // queue is.
    batch.swap(m_Messages);
    return batch;
}

size_t NativeMessageQueue::GetCount() const
{
    // The count can be out of date once the lock is released.
    Mutex_AutoLock lock(m_Mutex);
    return m_Messages.size();
}

NativeMessageQueue& GetNativeMessageQueue()
{
    // A function-local static: the first post and the first delivery may race
    // from two threads, and the language makes the construction happen once.
    static NativeMessageQueue s_Queue;
    return s_Queue;
}

size_t DeliverNativeMessages(NativeMessageQueue& queue, NativeMessageReceiver receive)
{
    size_t delivered = 0;
    // If each delivery posts one new message, a queue of 1 gives 8 deliveries, and the ninth
    // message stays queued.
    for (int round = 0; round < kNativeMessageRoundsPerPass; ++round)
    {
        // The batch is local, so a post made by the receiver cannot invalidate the loop over it.
        const std::vector<NativeMessage> batch = queue.TakeAll();
        if (batch.empty())
            break;
        for (const NativeMessage& message : batch)
            receive(message);
        delivered += batch.size();
    }
    return delivered;
}

NativeMessage MakeNativeTextMessage(const char* objectName, const char* methodName, const char* text)
{
    NativeMessage message;
    // A std::string must not be built from a null pointer, hence the tests.
    message.objectName = objectName ? objectName : "";
    message.methodName = methodName ? methodName : "";
    message.value.kind = NativeMessageValue::kString;
    message.value.stringValue = text ? text : "";
    return message;
}

extern "C" __attribute__((visibility("default"))) void KeltoSendMessage(const char* objectName,
                                                                         const char* methodName, const char* text)
{
    GetNativeMessageQueue().Post(MakeNativeTextMessage(objectName, methodName, text));
}
