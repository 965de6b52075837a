/*
 * Keeps delayed calls in a multiset sorted by due time and runs the due ones when Update is given
 * a pass mask. CallDelayed turns a delay into an absolute time and stamps the current pass serial;
 * Update walks from the earliest record, removes or reschedules it, then calls out. Callbacks may
 * schedule, cancel or clear during a pass, so removals keep the pass's saved position,
 * m_NextIterator, valid.
 */
#include "Runtime/Objects/DelayedCallManager.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"

#include <cassert>
#include <vector>

namespace
{
GameTimeFunction s_GameTime = nullptr;
FrameCountFunction s_FrameCount = nullptr;

// With no source installed a call with delay 0 is still due (-1 <= 0), but one with a positive
// delay never is.
double CurrentGameTime() { return s_GameTime ? s_GameTime() : 0.0; }
int32_t CurrentFrameCount() { return s_FrameCount ? s_FrameCount() : 0; }

struct PendingCleanup
{
    DelayedCallCleanup cleanup;
    void* userData;
};
} // namespace

void SetDelayedCallTimeSource(GameTimeFunction gameTime, FrameCountFunction frameCount)
{
    s_GameTime = gameTime;
    s_FrameCount = frameCount;
}

KELTO_IMPLEMENT_OBJECT(DelayedCallManager)

DelayedCallManager* GetDelayedCallManager()
{
    // The class ID is checked before the cast because the context slot holds a plain Object
    // pointer.
    Object* manager = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager);
    return manager && manager->GetClassID() == ClassID::DelayedCallManager ? static_cast<DelayedCallManager*>(manager)
                                                                            : nullptr;
}

DelayedCallManager::DelayedCallManager(MemLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_NextIterator(m_CallObjects.end())
{
}

// The context slot is cleared by the game-manager base.
DelayedCallManager::~DelayedCallManager() { ClearAll(); }

void DelayedCallManager::CallDelayed(DelayedCallback callback, PPtr<Object> object, void* userData,
                                     DelayedCallCleanup cleanup, int32_t mode, float delay, float repeatRate)
{
    Callback record;
    // At game time 10 a delay of 0 gives 9 and a delay of 0.5 gives 10.5.
    const double effectiveDelay = delay == 0.0f ? -1.0 : static_cast<double>(delay);
    record.time = static_cast<float>(effectiveDelay + CurrentGameTime());
    record.frame = (mode & kWaitForNextFrame) != 0 ? CurrentFrameCount() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.object = object.GetInstanceID();
    record.mode = mode;
    // Update raises the serial before it runs anything. A call made during pass 5 carries 5 and is
    // skipped by that pass; one made between passes 5 and 6 also carries 5 and can run in pass 6.
    record.serial = m_CallSerial;
    m_CallObjects.insert(record);
}

void DelayedCallManager::Remove(Container::iterator position)
{
    // Erasing the node that the running pass visits next would leave it a dead iterator, so the
    // pass is moved on first.
    if (position == m_NextIterator)
        ++m_NextIterator;
    m_CallObjects.erase(position);
}

template<class Match>
void DelayedCallManager::CancelMatching(Match&& match)
{
    // All removals come before any clean-up: a clean-up may schedule or
    // cancel calls itself.
    std::vector<PendingCleanup, StlAllocator<PendingCleanup, kMemTempAlloc>> cleanups;
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        // The loop steps past the record before Remove destroys its node.
        Container::iterator current = it++;
        if (!match(*current))
            continue;
        if (current->cleanup && current->userData)
            cleanups.push_back({current->cleanup, current->userData});
        Remove(current);
    }
    for (const PendingCleanup& pending : cleanups)
        pending.cleanup(pending.userData);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCallback callback,
                                           DelayedCallPredicate predicate, void* predicateData)
{
    const int32_t instanceID = object.GetInstanceID();
    CancelMatching([&](const Callback& record) {
        return record.object == instanceID && record.callback == callback &&
               (!predicate || predicate(record.userData, predicateData) != 0);
    });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCallback a, DelayedCallback b)
{
    const int32_t instanceID = object.GetInstanceID();
    CancelMatching([&](const Callback& record) {
        return record.object == instanceID && (record.callback == a || record.callback == b);
    });
}

void DelayedCallManager::Update(int32_t mask)
{
    // With asserts compiled out a nested pass returns here; it would otherwise overwrite the
    // serial and next position the outer pass depends on.
    assert(!m_InPass && "a delayed-call pass must not start from inside another");
    if (m_InPass)
        return;
    m_InPass = true;
    const float now = static_cast<float>(CurrentGameTime());
    const int32_t frame = CurrentFrameCount();
    ++m_CallSerial;

    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end() && it->time <= now)
    {
        m_NextIterator = std::next(it);
        // A copy, because the node is erased before the callback runs.
        const Callback record = *it;
        if ((record.mode & mask) != 0 && record.serial != m_CallSerial && record.frame <= frame)
        {
            Object* object = Object::FindByInstanceID(record.object);
            if (object && record.repeat)
            {
                // The repetition is queued before the callback so that the callback can cancel it.
                // Such a cancel runs the clean-up at once, so the callback must not use freed user
                // data afterwards. The copy keeps its old serial, so this pass does not exclude it
                // by serial.
                Callback next = record;
                next.time += next.repeatRate;
                if ((next.mode & kWaitForNextFrame) != 0)
                    next.frame = frame + 1;
                m_CallObjects.insert(next);
                Remove(it);
                record.callback(object, record.userData);
            }
            else
            {
                // Removed first, so a cancel from inside the callback cannot find this record and
                // its clean-up runs once, below.
                Remove(it);
                if (object)
                    record.callback(object, record.userData);
                if (record.cleanup && record.userData)
                    record.cleanup(record.userData);
            }
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
    m_InPass = false;
}

void DelayedCallManager::ClearAll()
{
    Container calls;
    // Swapping empties the set before any clean-up runs, so clean-ups may schedule or cancel. The
    // saved position would still point into the swapped-out records, hence the reset to end(),
    // which also ends a running pass.
    calls.swap(m_CallObjects);
    m_NextIterator = m_CallObjects.end();
    for (const Callback& record : calls)
    {
        if (record.cleanup && record.userData)
            record.cleanup(record.userData);
    }
}
