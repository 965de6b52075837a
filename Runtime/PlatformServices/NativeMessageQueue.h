#pragma once
// The road from native plugin code to scripts: any thread posts "call method
// M with this text on the game object named O"; once per frame the player
// loop delivers everything posted, in posting order, so results reach
// scripts at one fixed point of the frame.
//
// Delivery works on batches taken out of the queue, so the queue is never
// locked while a script runs: producers never wait for scripts, and a
// message posted during delivery (by a handler, or by another thread) is
// delivered in the same pass, in further rounds, up to
// kNativeMessageRoundsPerPass rounds; what is posted after the last round
// waits for the next frame, so a handler that posts again on every delivery
// cannot hold the frame for ever.

#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

// The value a message carries. Only text is ever posted (KeltoSendMessage);
// the other kinds exist for the delivery's conversion.
struct NativeMessageValue
{
    enum Kind : int32_t
    {
        kNone = 0,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };
    int32_t kind = kNone;
    int32_t intValue = -1;
    float floatValue = -1.0f;
    std::string stringValue;
    std::vector<NativeMessageValue> arrayValue;
};

struct NativeMessage
{
    std::string objectName;
    std::string methodName;
    NativeMessageValue value;
};

// Rounds of one delivery pass: the messages queued when the pass starts, then
// up to this many minus one rounds of messages posted meanwhile.
constexpr int kNativeMessageRoundsPerPass = 8;

class NativeMessageQueue
{
public:
    // Any thread. The message is moved into the queue.
    void Post(NativeMessage message);
    // Any thread: everything queued, in posting order, leaving the queue empty.
    std::vector<NativeMessage> TakeAll();
    size_t GetCount() const;

private:
    mutable Mutex m_Mutex;
    std::vector<NativeMessage> m_Messages;
};

// The process's one queue, made on first use by either side (thread-safe).
NativeMessageQueue& GetNativeMessageQueue();

// Called once per message of a pass, on the main thread, without the queue
// locked.
using NativeMessageReceiver = void (*)(const NativeMessage& message);

// One delivery pass (main thread): batches taken from the queue go to
// receive message by message, round after round while messages are posted
// meanwhile, at most kNativeMessageRoundsPerPass rounds. Returns the number
// of messages delivered.
size_t DeliverNativeMessages(NativeMessageQueue& queue, NativeMessageReceiver receive);

// Builds the message a plugin posts: names copied up to their NUL (null reads
// as ""), the text as a string value (null reads as "").
NativeMessage MakeNativeTextMessage(const char* objectName, const char* methodName, const char* text);
