#pragma once
// The native record behind a Socket, shared by its connection and receive
// sides. It lives in uncollectable collector memory (like a thread's record)
// and is freed by the socket's finaliser.

#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>

namespace System::Net::Sockets
{
struct SocketCore
{
    int descriptor = -1;
    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};

    // The receive worker, started by the first BeginReceive.
    std::mutex mutex;
    std::condition_variable changed; // a receive armed or completed, or stopping
    ::Thread worker;
    pthread_t workerThread{};
    bool workerStarted = false;
    bool workerReaped = false;
    int wakeDescriptor = -1;     // an eventfd Close writes to break the worker's wait
    uint32_t pending = 0;        // strong GC handle of the armed SocketAsyncResult, 0 for none
    bool stopping = false;
    bool closeOnWorkerExit = false; // Close ran on the worker: it closes the descriptors last
};

// Closes the socket's and the wake-up descriptors (once).
void CloseDescriptors(SocketCore* core);
// Starts the worker (under core->mutex); raises SocketException when the
// system refuses a thread or a descriptor.
void StartWorker(SocketCore* core);
} // namespace System::Net::Sockets
