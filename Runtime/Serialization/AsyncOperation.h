#pragma once
// AsyncOperation: the reference-counted base of every operation that
// completes in the background (level and file loads of the preload queue).
// A script coroutine that waits for one registers a completion callback; the
// owner of the operation invokes the completion once it is done, or cancels
// it when the operation is dropped unfinished.
//
// Lifetime: created with new and one reference (the creator's); whoever keeps
// the operation (a queue, a script wrapper, a waiting coroutine) retains it;
// the last Release deletes it.
//
// Threads: Retain and Release may be called from any thread (the preload
// thread too). The completion record is main-thread only.

#include <atomic>
#include <cstdint>

class Object;

class AsyncOperation
{
public:
    // object: the object the completion is meant for, resolved again when the
    // completion runs (null when it is gone by then).
    using CompletionCallback = void (*)(Object* object, void* userData);
    using CleanupFunction = void (*)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() const = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;
    // The default: priority 0, which SetPriority does not change.
    virtual int32_t GetPriority() const { return 0; }
    virtual void SetPriority(int32_t) {}
    // The default: activation allowed, which SetAllowSceneActivation does not change.
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    void Retain();
    // Drops one reference; the last one deletes the operation.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    // Replaces the completion record. object may be null (its instance ID is
    // kept, 0 for null); cleanup may be null.
    void SetCompletionCallback(CompletionCallback callback, Object* object, void* userData, CleanupFunction cleanup);
    bool HasCompletionCallback() const { return m_Callback != nullptr; }
    // At most once: calls the callback with the object (only when the object
    // still resolves, loading it when needed), then the clean-up, then
    // forgets the record. Without a callback it does nothing.
    void InvokeCompletion();
    // Runs the clean-up (when a callback is set) and forgets the record
    // without calling the callback.
    void CancelCompletion();

protected:
    virtual ~AsyncOperation() = default;

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    CompletionCallback m_Callback = nullptr;
    CleanupFunction m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_ObjectInstanceID = 0;
};
