#pragma once
// PreloadManagerOperation: an operation of the preload queue. Its work runs on
// the preload thread (Perform); an operation with a main-thread step
// (HasIntegrateMainThread) then waits there until the main thread has run
// IntegrateMainThread, and only after that is it reported complete.

#include "Runtime/Serialization/AsyncOperation.h"

#include <atomic>
#include <cstdint>

class PreloadManagerOperation : public AsyncOperation
{
public:
    // The queue performs the operation with the highest priority first, the
    // earliest queued among equal ones. Any thread.
    int32_t GetPriority() const override { return m_Priority.load(std::memory_order_acquire); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_release); }

    // Preload thread: the loading work.
    virtual void Perform() = 0;
    // Main thread, once Perform has returned: the hand-over step.
    virtual void IntegrateMainThread() {}
    virtual bool HasIntegrateMainThread() const { return false; }
    // True: the next frame waits until everything queued is complete.
    virtual bool MustCompleteNextFrame() const { return false; }

protected:
    ~PreloadManagerOperation() override = default;

private:
    std::atomic<int32_t> m_Priority{0};
};
