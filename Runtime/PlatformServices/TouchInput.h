#pragma once
// Touch input: the platform's touch events become the engine's per-frame touch
// records. The shell hands every began, moved, ended and cancelled event to
// ProcessTouches (through the Engine... touch entries, which describe each
// platform touch as a PlatformTouch); once per frame the input step calls
// LatchTouches, which fixes the frame's touches in a snapshot. Scripts and the
// mouse emulation read that snapshot (GetTouchCount, GetTouch). The engine's
// input step runs the mouse emulation and the shell's game-controller poll
// right after each latch (EngineInterface_Local.h).
//
// 128 slots follow one finger each, from Began through Moved and Stationary to
// Ended or Canceled. An end that arrives in the frame of its Began is shown
// one frame later, so every touch is seen Began at least once; an ended touch
// is reported for exactly one frame. Views can be registered so that their
// touches are ignored (mode 0) or located in the main view (mode 1).
//
// Part of the platform services (kelto_iphone_services), so that the
// scripting bindings read touches without the rest of the platform layer.
//
// Thread: main thread only, no locks; GetTouchFrame may be read from any
// thread (the acceleration queue compares it).

#include "Runtime/PlatformServices/TouchRecord.h"

#include <cstdint>
#include <span>

// One changed platform touch. The locations are in the reference view (the
// main view for a touch on a mode-1 view, else the touch's own view), whose
// bounds size is given so the location can be scaled to the screen.
struct PlatformTouch
{
    const void* touch = nullptr; // the platform touch; identity only, not retained
    const void* view = nullptr;  // the view the touch is on
    int32_t phase = kTouchBegan; // the platform's phase
    double timestamp = 0;        // seconds of the platform's clock
    int32_t tapCount = 0;
    Vector2f location{0, 0};         // reference-view points, top-left origin
    Vector2f previousLocation{0, 0}; // the location at the touch's previous event
    Vector2f referenceSize{0, 0};    // the reference view's bounds size in points
};

constexpr int32_t kMaxTouchSlots = 128;

// View touch modes of SetViewTouchMode / GetViewTouchMode.
constexpr int32_t kViewTouchesIgnored = 0;
constexpr int32_t kViewTouchesInMainView = 1;
constexpr int32_t kViewTouchesDefault = -1; // no rule (GetViewTouchMode only)

// Graphics start-up: the touch frame counter becomes 1, every slot is reset
// and the acceleration events are dropped.
void InitTouchInput();
// Player shutdown: every slot reset, acceleration events dropped, and the
// application's device-orientation notifications ended when it generates them.
void ShutdownTouchInput();
// Every slot free and Canceled, with its finger ID; no touch in the snapshot.
void ResetTouches();

// One touch event: touches are the ones that changed (in the event's order),
// allTouches the identities of every touch the event still lists, screenSize
// the screen manager's size in pixels. Touches on
// ignored views are skipped; touches beyond the 128 slots are dropped; a
// followed touch that allTouches no longer lists is cancelled with the error
// "Stale touch detected!".
void ProcessTouches(std::span<const PlatformTouch> touches, std::span<const void* const> allTouches,
                    const Vector2f& screenSize);
// The per-frame step: pending ends are shown, untouched fingers become
// Stationary, the slots are copied to the snapshot and the frame counter
// advances.
void LatchTouches();

// The snapshot's touches of the last latched frame, in slot order.
int32_t GetTouchCount();
// Copies the index-th of them; false when there are not that many (or index < 0).
bool GetTouch(int32_t index, TouchRecord& out);
// Snapshot touches still down (neither Ended nor Canceled).
int32_t GetActiveTouchCount();
// The touch frame counter (1 at graphics start, +1 per latch); any thread.
uint32_t GetTouchFrame();

// View rules, by address (the view is not retained): mode 0 ignores the view's
// touches, mode 1 locates them in the main view, any other mode removes the
// rule. A view that goes away removes its rule.
void SetViewTouchMode(const void* view, int32_t mode);
void RemoveViewTouchMode(const void* view);
int32_t GetViewTouchMode(const void* view);

// A point of a view of viewSize points (top-left origin) in pixels of a
// screen of screenSize (bottom-left origin). On a side where the view is
// empty the point counts as at the view's origin.
Vector2f ConvertViewPointToScreen(const Vector2f& viewSize, const Vector2f& screenSize, const Vector2f& point);
