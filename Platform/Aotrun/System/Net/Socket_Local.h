#pragma once
// The native record behind a Socket, shared by its connection and receive
// sides. It lives in uncollectable collector memory (like a thread's record)
// and is freed by the socket's finaliser.

#include "Platform/Aotrun/Array.h"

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
    int wakeDescriptor = -1;     // an eventfd Close writes to break the worker's wait
    uint32_t pending = 0;        // strong GC handle of the armed SocketAsyncResult, 0 for none
    bool receiving = false;      // the worker took the armed receive and has not completed it
    bool stopping = false;
    bool closeOnWorkerExit = false; // Close ran on the worker: it closes the descriptors last
};

// Raises ArgumentNullException / ArgumentOutOfRangeException unless
// buffer[offset .. offset + size - 1] lies inside buffer.
void CheckSpan(Aotrun::Array<uint8_t>* buffer, int32_t offset, int32_t size);
// Raises the ObjectDisposedException of a closed socket.
[[noreturn]] void RaiseDisposed();
// A worker whose socket was closed from its own callback cannot be joined
// by that close: it lists itself here on the way out, and the next socket
// made or closed, or the socket's finaliser, joins it.
void ListForReaping(SocketCore* core);
void ReapClosedWorkers();
// Takes core off the list; true when it was listed (the caller joins it).
bool UnlistForReaping(SocketCore* core);
// Closes the socket's and the wake-up descriptors (once).
void CloseDescriptors(SocketCore* core);
// Starts the worker (under core->mutex); raises SocketException when the
// system refuses a thread or a descriptor.
void StartWorker(SocketCore* core);
} // namespace System::Net::Sockets
