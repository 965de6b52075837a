#pragma once
// DelayedCallManager: runs callbacks bound to an object at a later game time,
// once or repeatedly, in chosen passes of the frame. Delayed and repeated
// script invocation, the start of script behaviours, coroutine resumption,
// waiting on downloads and delayed destruction are built on it. A call whose
// object is gone when it becomes due is dropped (its clean-up still runs).
//
// Calls are kept ordered by due time; calls with equal times keep the order
// in which they were scheduled. A pass runs every due call whose mode shares
// a bit with the pass's mask, that was not scheduled during this same pass
// and whose earliest frame has come.
//
// Game time and frame count come from the time source the player runtime
// installs (SetDelayedCallTimeSource); without one both read 0.
//
// The manager is a global game manager (class 98): it has no stored fields,
// so a "mainData" without one gets one created from code at start-up, and
// code reaches it through the manager context.
//
// Thread: main thread only.

#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Memory/StlAllocator.h"

#include <cstdint>
#include <set>

// (object, user data). The object is alive when called.
using DelayedCallback = void (*)(Object* object, void* userData);
// Frees the user data; called only when both it and the user data are set.
using DelayedCallCleanup = void (*)(void* userData);
// (record's user data, caller's data) -> non-zero to cancel the record.
using DelayedCallPredicate = int (*)(void* userData, void* predicateData);

// Current game time in seconds (the frame's time scripts read) and frame count.
using GameTimeFunction = double (*)();
using FrameCountFunction = int32_t (*)();
// Installs the time source; null functions read 0.
void SetDelayedCallTimeSource(GameTimeFunction gameTime, FrameCountFunction frameCount);

class DelayedCallManager : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager)

    // Mode bits: which passes may run a call.
    enum : int32_t
    {
        kRunFixedFrameRate = 0x1,     // the pass in each fixed-time step
        kRunDynamicFrameRate = 0x2,   // the passes after Update and after LateUpdate
        kRunStartupFrame = 0x4,       // the pass at the start of the frame, after input
        kWaitForNextFrame = 0x8,      // not a pass: never before the next frame
        kAfterLoadingCompleted = 0x10, // the pass once a level's loading completed
        kEndOfFrame = 0x20,           // the pass at the end of the frame, after rendering
    };

    // Empty, serial 0.
    DelayedCallManager(MemLabel label, ObjectCreationMode mode);
    // ClearAll.
    ~DelayedCallManager() override;

    // Nothing of its own is stored: the calls live only while the game runs.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // Schedules callback on object, due at game time + delay (a delay of
    // exactly 0 counts as -1: due in the next matching pass, before calls
    // made with positive delays). With kWaitForNextFrame in mode it never
    // runs before the next frame. repeatRate != 0 repeats it every repeatRate
    // seconds until cancelled or its object is gone. cleanup may be null.
    void CallDelayed(DelayedCallback callback, PPtr<Object> object, void* userData, DelayedCallCleanup cleanup,
                     int32_t mode, float delay, float repeatRate);
    // Removes every call of object with this callback (and, with a predicate,
    // for which predicate(user data, predicateData) is non-zero), then runs
    // their clean-ups. Safe from inside a callback.
    void CancelCallDelayed(PPtr<Object> object, DelayedCallback callback, DelayedCallPredicate predicate = nullptr,
                           void* predicateData = nullptr);
    // Removes every call of object whose callback is a or b, then runs their
    // clean-ups.
    void CancelCallDelayed2(PPtr<Object> object, DelayedCallback a, DelayedCallback b);
    // One pass over the due calls, for the passes in mask. A pass started
    // from inside a callback of a running pass does nothing.
    void Update(int32_t mask);
    // Runs every call's clean-up and forgets all calls. Safe from a callback:
    // the running pass then stops.
    void ClearAll();

    size_t GetCallCount() const { return m_CallObjects.size(); }
    int32_t GetCallSerial() const { return m_CallSerial; }

private:
    struct Callback
    {
        float time;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCallback callback;
        DelayedCallCleanup cleanup;
        int32_t object;
        int32_t mode;
        int32_t serial;
    };
    struct EarlierTime
    {
        bool operator()(const Callback& a, const Callback& b) const { return a.time < b.time; }
    };
    // A multiset inserts after equal keys and keeps other positions valid on
    // removal: both properties the passes rely on.
    using Container = std::multiset<Callback, EarlierTime, StlAllocator<Callback, kMemManager>>;

    // Every removal goes through here, so that a running pass's next
    // position stays valid.
    void Remove(Container::iterator position);
    template<class Match>
    void CancelMatching(Match&& match);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int32_t m_CallSerial = 0;
    bool m_InPass = false;
};

// The delayed-call manager of the manager context
// (ManagerContext::kDelayedCallManager); null when there is none.
DelayedCallManager* GetDelayedCallManager();
