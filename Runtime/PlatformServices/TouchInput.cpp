// The touch tables: live slots written by the touch events, the snapshot made
// by each latch, and the view rules.
#include "Runtime/PlatformServices/TouchInput.h"

#include "Runtime/PlatformServices/SensorInput.h"

#include "Platform/ShellKit/Application.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
// The slot's frame is compared with the table's touchFrame: a smaller value means nothing has
// touched the slot since the last latch, an equal one that an event or the latch already has. The
// phase rules in this code rest on that comparison.
struct TouchSlot
{
    TouchRecord record;   // what scripts get, copied as one block
    const void* touch;    // the followed platform touch; null: the slot is free
    uint32_t frame;       // the touch frame of the last update
    float lastTimestamp;  // seconds, never negative
    int32_t pendingPhase; // 0, or an end shown by the next latch
};

// Events write only to live, and script queries read only snapshot, so a touch event between two
// latches can't change what a frame has already been shown.
struct TouchTable
{
    TouchSlot live[kMaxTouchSlots];
    // Slots below this count may be free, so loops over the table still have to test touch.
    int32_t liveCount = 0; // one past the highest slot in use
    TouchSlot snapshot[kMaxTouchSlots];
    int32_t snapshotCount = 0;
    // Read by the acceleration queue on the sensor thread.
    std::atomic<uint32_t> touchFrame{1};
    // Sorted by address.
    std::vector<const void*> mainViewViews;
    std::vector<const void*> ignoredViews;
};

TouchTable s_Touches;

bool IsTouchFinished(int32_t phase) { return phase == kTouchEnded || phase == kTouchCanceled; }

// A slot that still follows its finger: an end seen in an earlier frame
// waits in pendingPhase only.
bool IsTouchRunning(const TouchSlot& slot, uint32_t touchFrame)
{
    // An end already in record.phase isn't looked at here, because ProcessTouches frees such slots
    // before it searches for running ones.
    if (slot.frame < touchFrame)
        return !IsTouchFinished(slot.pendingPhase);
    return !IsTouchFinished(slot.record.phase) && !IsTouchFinished(slot.pendingPhase);
}

// The binary search relies on the address order that AddView keeps.
bool ContainsView(const std::vector<const void*>& views, const void* view)
{
    return std::binary_search(views.begin(), views.end(), view);
}

void RemoveView(std::vector<const void*>& views, const void* view)
{
    const auto it = std::lower_bound(views.begin(), views.end(), view);
    if (it != views.end() && *it == view)
        views.erase(it);
}

// Doesn't check for duplicates: SetViewTouchMode removes the view from both lists before it adds
// it.
void AddView(std::vector<const void*>& views, const void* view)
{
    views.insert(std::lower_bound(views.begin(), views.end(), view), view);
}

// Frees no slot itself, it only lowers the bound. With slots 0 and 5 in use the count is 6; once
// slot 5 is freed it drops to 1, past the holes at 4 to 1.
void TrimLiveCount()
{
    int32_t count = s_Touches.liveCount;
    while (count > 0 && !s_Touches.live[count - 1].touch)
        --count;
    s_Touches.liveCount = count;
}

// A slot whose touch has ended doesn't match, so a platform touch address that begins again in the
// same frame gets a slot of its own.
TouchSlot* FindRunningSlot(const void* touch, uint32_t touchFrame)
{
    for (int32_t i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        if (slot.touch == touch && IsTouchRunning(slot, touchFrame))
            return &slot;
    }
    return nullptr;
}

TouchSlot* TakeFreeSlot(const void* touch)
{
    // Searches the whole table, not just up to liveCount, since the first free slot may lie just
    // past it. The lowest free index wins, so finger IDs are reused.
    for (int32_t i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        if (slot.touch)
            continue;
        // The slot's frame stays at its old value, which is below the current one, so ApplyPhase
        // treats the coming event as the first of its frame.
        slot.touch = touch;
        s_Touches.liveCount = std::max(s_Touches.liveCount, i + 1);
        return &slot;
    }
    return nullptr;
}

void ClearTouchDeltas(TouchSlot& slot)
{
    slot.record.deltaPosition = kVector2fZero;
    slot.record.deltaTime = 0;
    slot.record.tapCount = 0;
}

// Merges the events of one frame into a single phase. The first event of a frame replaces the
// phase and restarts the deltas; later ones may only add an end or turn Stationary into Moved. A
// Moved after Began therefore leaves Began in place, and a Stationary after Moved is dropped.
void ApplyPhase(TouchSlot& slot, const PlatformTouch& touch, uint32_t touchFrame)
{
    const int32_t phase = touch.phase;
    if (phase == kTouchBegan)
    {
        // Makes the elapsed time in UpdateTouchSlot come out as 0 for a Began, whatever the slot's
        // previous finger left here.
        slot.lastTimestamp = static_cast<float>(touch.timestamp);
        ClearTouchDeltas(slot);
        slot.record.phase = kTouchBegan;
        slot.pendingPhase = 0;
    }
    else if (slot.frame < touchFrame)
    {
        ClearTouchDeltas(slot);
        slot.record.phase = phase;
        slot.pendingPhase = 0;
    }
    else if (IsTouchFinished(phase))
    {
        // Scripts must see the Began: the end waits for the next latch.
        if (slot.record.phase == kTouchBegan)
            slot.pendingPhase = phase;
        else
            slot.record.phase = phase;
    }
    else if (phase == kTouchMoved && slot.record.phase == kTouchStationary)
    {
        slot.record.phase = kTouchMoved;
    }
}

void UpdateTouchSlot(TouchSlot& slot, const PlatformTouch& touch, uint32_t touchFrame, const Vector2f& screenSize)
{
    // Must run before the fields below are written: it compares slot.frame with the current frame,
    // and it clears the deltas that are then added to.
    ApplyPhase(slot, touch, touchFrame);
    slot.record.rawPosition = touch.location;
    slot.record.position = ConvertViewPointToScreen(touch.referenceSize, screenSize, touch.location);
    // Sums over the events of a frame: moves from 10 to 13 and from 13 to 18 pixels give 3 + 5 =
    // 8. Both ends are converted with the same sizes, so the delta is in screen pixels with y
    // pointing up.
    slot.record.deltaPosition +=
        slot.record.position - ConvertViewPointToScreen(touch.referenceSize, screenSize, touch.previousLocation);
    slot.record.tapCount = touch.tapCount;
    const float elapsed = static_cast<float>(touch.timestamp) - slot.lastTimestamp;
    slot.record.deltaTime += std::max(elapsed, 0.0f);
    slot.frame = touchFrame;
    slot.lastTimestamp = std::max(static_cast<float>(touch.timestamp), 0.0f);
}

// The cancel is stamped with this frame so that scripts see it once, as
// they see every other end.
void CancelStaleTouches(std::span<const void* const> allTouches, uint32_t touchFrame)
{
    for (int32_t i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        // Touches that have ended are expected to be missing from the event's list, so they are
        // left alone, as are those whose end still waits.
        if (!slot.touch || IsTouchFinished(slot.record.phase) || IsTouchFinished(slot.pendingPhase))
            continue;
        if (std::find(allTouches.begin(), allTouches.end(), slot.touch) != allTouches.end())
            continue;
        slot.record.phase = kTouchCanceled;
        // No event moved this touch in the current frame, so the delta still held belongs to an
        // earlier one.
        if (slot.frame < touchFrame)
            slot.record.deltaPosition = kVector2fZero;
        slot.frame = touchFrame;
        ErrorString("Stale touch detected!");
    }
}

// Snapshot slots that count as touches of the last latched frame.
bool IsTouchOfLastFrame(const TouchSlot& slot, uint32_t touchFrame)
{
    // LatchTouches advances the counter after copying, so the latched frame is one below it. An
    // ended slot that no later event has freed keeps its old stamp and drops out here.
    return slot.touch && slot.frame == touchFrame - 1;
}
} // namespace

void InitTouchInput()
{
    // The counter starts above the frame 0 that ResetTouches gives every slot, so each slot counts
    // as not yet updated.
    s_Touches.touchFrame.store(1, std::memory_order_release);
    ResetTouches();
    ClearAccelerationEvents();
}

void ShutdownTouchInput()
{
    ResetTouches();
    ClearAccelerationEvents();
    // There may be no application object at this point, hence the null test.
    ShellKit::Application* application = ShellKit::Application::Shared();
    if (application && application->IsGeneratingDeviceOrientationNotifications())
        application->EndGeneratingDeviceOrientationNotifications();
}

void ResetTouches()
{
    s_Touches.liveCount = 0;
    // Setting the count to 0 is enough to empty the snapshot; its old entries are not read again
    // before a latch overwrites them.
    s_Touches.snapshotCount = 0;
    for (int32_t i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        // The only place that sets fingerId, so a reset has to come before the first touch.
        slot.record.fingerId = i;
        slot.touch = nullptr;
        slot.frame = 0;
        slot.record.phase = kTouchCanceled;
        slot.pendingPhase = 0;
    }
}

void ProcessTouches(std::span<const PlatformTouch> touches, std::span<const void* const> allTouches,
                    const Vector2f& screenSize)
{
    // A relaxed load is enough, because the counter is only written on this same thread.
    const uint32_t touchFrame = s_Touches.touchFrame.load(std::memory_order_relaxed);
    // Slots whose end was shown in an earlier frame are free again.
    for (int32_t i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        // Tests record.phase only: a slot with a waiting end still shows Began and must live until
        // a latch has shown that end.
        if (slot.frame < touchFrame && IsTouchFinished(slot.record.phase))
            slot.touch = nullptr;
    }
    TrimLiveCount();

    for (const PlatformTouch& touch : touches)
    {
        if (!touch.touch || ContainsView(s_Touches.ignoredViews, touch.view))
            continue;
        TouchSlot* slot = FindRunningSlot(touch.touch, touchFrame);
        if (!slot)
            slot = TakeFreeSlot(touch.touch);
        if (!slot)
            continue; // more fingers than slots
        UpdateTouchSlot(*slot, touch, touchFrame, screenSize);
    }
    // Runs after the changed touches are applied, so an end reported by this very event isn't
    // mistaken for a stale touch.
    CancelStaleTouches(allTouches, touchFrame);
}

void LatchTouches()
{
    const uint32_t touchFrame = s_Touches.touchFrame.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        // A tap that begins and ends in frame 5 is skipped by latch 5, which shows Began. Latch 6
        // finds frame 5 < 6, shows the end and stamps the slot 6, and the next ProcessTouches
        // frees it.
        if (slot.frame < touchFrame && slot.touch && !IsTouchFinished(slot.record.phase) &&
            IsTouchFinished(slot.pendingPhase))
        {
            slot.record.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.record.deltaPosition = kVector2fZero;
            slot.frame = touchFrame;
        }
    }
    // Has to follow the loop above: run first, it would stamp the slot with the current frame at
    // every latch, and the waiting end would never be shown.
    for (int32_t i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        if (slot.frame < touchFrame && slot.touch && !IsTouchFinished(slot.record.phase))
        {
            slot.record.phase = kTouchStationary;
            slot.record.deltaPosition = kVector2fZero;
            slot.frame = touchFrame;
        }
    }
    s_Touches.snapshotCount = s_Touches.liveCount;
    std::copy_n(s_Touches.live, s_Touches.liveCount, s_Touches.snapshot);
    // Comes last, as the loops above compare against the old value. The release store pairs with
    // the acquire load in GetTouchFrame, which other threads may call.
    s_Touches.touchFrame.store(touchFrame + 1, std::memory_order_release);
}

int32_t GetTouchCount()
{
    const uint32_t touchFrame = s_Touches.touchFrame.load(std::memory_order_relaxed);
    int32_t count = 0;
    for (int32_t i = 0; i < s_Touches.snapshotCount; ++i)
        count += IsTouchOfLastFrame(s_Touches.snapshot[i], touchFrame) ? 1 : 0;
    return count;
}

bool GetTouch(int32_t index, TouchRecord& out)
{
    if (index < 0)
        return false;
    const uint32_t touchFrame = s_Touches.touchFrame.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < s_Touches.snapshotCount; ++i)
    {
        const TouchSlot& slot = s_Touches.snapshot[i];
        if (!IsTouchOfLastFrame(slot, touchFrame))
            continue;
        // The index counts reported touches, not slots. With slots 0 and 2 reported, index 1
        // passes slot 0 and returns slot 2. When the result is false, out is left unchanged.
        if (index-- == 0)
        {
            out = slot.record;
            return true;
        }
    }
    return false;
}

int32_t GetActiveTouchCount()
{
    int32_t count = 0;
    for (int32_t i = 0; i < s_Touches.snapshotCount; ++i)
    {
        const TouchSlot& slot = s_Touches.snapshot[i];
        // Needs no frame test, since the latch stamps every running slot. A touch whose end is
        // still waiting counts as down.
        count += slot.touch && !IsTouchFinished(slot.record.phase) ? 1 : 0;
    }
    return count;
}

uint32_t GetTouchFrame() { return s_Touches.touchFrame.load(std::memory_order_acquire); }

void SetViewTouchMode(const void* view, int32_t mode)
{
    // Removing first keeps a view in one list at most and leaves no rule behind for any other
    // mode.
    RemoveViewTouchMode(view);
    if (mode == kViewTouchesInMainView)
        AddView(s_Touches.mainViewViews, view);
    else if (mode == kViewTouchesIgnored)
        AddView(s_Touches.ignoredViews, view);
}

void RemoveViewTouchMode(const void* view)
{
    RemoveView(s_Touches.mainViewViews, view);
    RemoveView(s_Touches.ignoredViews, view);
}

int32_t GetViewTouchMode(const void* view)
{
    if (ContainsView(s_Touches.mainViewViews, view))
        return kViewTouchesInMainView;
    if (ContainsView(s_Touches.ignoredViews, view))
        return kViewTouchesIgnored;
    return kViewTouchesDefault;
}

Vector2f ConvertViewPointToScreen(const Vector2f& viewSize, const Vector2f& screenSize, const Vector2f& point)
{
    // The size test avoids a division by zero for an empty view.
    const float rx = viewSize.x > 0 ? point.x / viewSize.x : 0.0f;
    const float ry = viewSize.y > 0 ? point.y / viewSize.y : 0.0f;
    // Flips y. In a 100 x 200 view on a 200 x 400 screen, the point (25, 50) gives ratios 0.25 and
    // 0.25, hence (50, 300).
    return Vector2f(screenSize.x * rx, screenSize.y * (1.0f - ry));
}
