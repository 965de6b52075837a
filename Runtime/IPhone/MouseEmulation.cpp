// The touches of the frame as a mouse: key states, pointer and GUI events.
#include "Runtime/IPhone/MouseEmulation.h"

#include "Runtime/IPhone/ScreenManager.h"
#include "Runtime/PlatformServices/TouchInput.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerServices.h"

#include <algorithm>

namespace
{
constexpr int32_t kMouseButtonKey0 = 323;
constexpr int32_t kEmulatedButtonCount = 3;
// Only buttons 0 and 1 raise GUI events; button 2 is key state only.
constexpr int kEventButtonCount = 2;

constexpr int32_t kEventMouseDown = 0;
constexpr int32_t kEventMouseUp = 1;
constexpr int32_t kEventMouseMove = 2;
constexpr int32_t kEventMouseDrag = 3;

// What one frame leaves for the next to compare with, so that presses, releases and movement can
// be told from a finger that simply stays down.
struct MouseEmulationState
{
    int32_t lastActiveCount = 0;
    Vector2f lastMousePosition{0.0f, 0.0f};
    bool lastButtonDown[kEventButtonCount] = {};
};

MouseEmulationState s_Mouse;

void EnqueueGUIEvent(const InputEvent& event) { CallPlayerService(GetPlayerServices().enqueueInputEvent, event); }

// Starts at 1, so a frame in which the last finger has just gone up still yields a click count of
// 1 for the mouse-up.
int32_t HighestTapCountOfActiveTouches()
{
    int32_t clicks = 1;
    const int32_t active = GetActiveTouchCount();
    for (int32_t i = 0; i < active; ++i)
    {
        TouchRecord touch;
        if (GetTouch(i, touch))
            clicks = std::max(clicks, touch.tapCount);
    }
    return clicks;
}

// Held keys are reported down again each frame, but a release is reported once, for the indices
// the count has just dropped below. With 3 fingers last frame and 1 now, key 323 goes down again
// while 324 and 325 go up.
void SetMouseButtonKeys(InputManager& input, int32_t activeCount)
{
    if (!input.GetTouchesDriveMouse())
        return;
    for (int32_t i = 0; i < kEmulatedButtonCount; ++i)
    {
        if (i < activeCount)
            input.ReportKey(kMouseButtonKey0 + i, true);
        else if (i < s_Mouse.lastActiveCount)
            input.ReportKey(kMouseButtonKey0 + i, false);
    }
}

// The pointer follows the average of the frame's touches; without touches it
// stays where it was (the input manager clears the movement each frame).
void MovePointerToTouches(InputManager& input)
{
    const int32_t count = GetTouchCount();
    if (count <= 0)
        return;
    Vector2f sum(0.0f, 0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        TouchRecord touch;
        if (GetTouch(i, touch))
            sum += touch.position;
    }
    const Vector2f average = sum / static_cast<float>(count);
    // Touches at (100, 200) and (300, 400) put the pointer at (200, 300).
    input.SetMousePosition(average);
    // Taken before lastMousePosition is replaced below; the other order would make the motion
    // zero. From (200, 300) to (250, 300) it is (50, 0).
    input.SetMouseMotion(average - s_Mouse.lastMousePosition);
    input.SetMouseScrollDelta(kVector2fZero);
    s_Mouse.lastMousePosition = average;
}
} // namespace

InputEvent MakeMouseEvent()
{
    InputEvent event;
    if (const InputManager* input = GetInputManager())
    {
        const ScreenManager* screen = GetScreenManager();
        const float screenHeight = screen ? static_cast<float>(screen->GetHeight()) : 0.0f;
        const Vector2f& position = input->GetMousePosition();
        event.mousePosition[0] = position.x;
        // The input manager counts y from the bottom and GUI events count from the top: on a
        // screen 960 high, y 200 becomes 760.
        event.mousePosition[1] = screenHeight - position.y;
        event.delta[0] = input->GetMouseMotion().x;
        event.delta[1] = input->GetMouseMotion().y;
    }
    event.pressure = 1.0f;
    event.clickCount = HighestTapCountOfActiveTouches();
    return event;
}

void QueueMouseButtonEvent(int button, bool down)
{
    InputEvent event = MakeMouseEvent();
    event.type = down ? kEventMouseDown : kEventMouseUp;
    event.button = button;
    EnqueueGUIEvent(event);
    if (down)
        return;
    InputEvent nowhere;
    nowhere.type = kEventMouseUp;
    nowhere.button = 0;
    nowhere.mousePosition[0] = kMouseUpNowherePosition;
    nowhere.mousePosition[1] = kMouseUpNowherePosition;
    EnqueueGUIEvent(nowhere);
}

void EmulateMouseFromTouches()
{
    InputManager* input = GetInputManager();
    if (!input)
        return;
    const int32_t activeCount = GetActiveTouchCount();
    bool down[kEventButtonCount];
    for (int i = 0; i < kEventButtonCount; ++i)
        down[i] = i < activeCount;
    SetMouseButtonKeys(*input, activeCount);
    // Stored after SetMouseButtonKeys, which still needs the previous count to find the keys to
    // release.
    s_Mouse.lastActiveCount = activeCount;

    // Comes before the events below, since MakeMouseEvent reads the position and motion back from
    // the input manager.
    MovePointerToTouches(*input);

    const Vector2f motion = input->GetMouseMotion();
    const Vector2f scroll = input->GetMouseScrollDelta();
    // Squared lengths are compared, so 1e-6 stands for a movement of 0.001; a finger at rest
    // queues no event.
    if (SqrMagnitude(motion) + SqrMagnitude(scroll) > 1e-6f)
    {
        InputEvent event = MakeMouseEvent();
        event.type = kEventMouseMove;
        event.button = 0;
        // A drag needs the button down in this frame and the last. On the frame of the press the
        // event is still a plain move, because the down is queued after it.
        if (down[0] && s_Mouse.lastButtonDown[0])
            event.type = kEventMouseDrag;
        // Checked second so that button 1 wins while two fingers are held.
        if (down[1] && s_Mouse.lastButtonDown[1])
        {
            event.type = kEventMouseDrag;
            event.button = 1;
        }
        EnqueueGUIEvent(event);
    }

    // Runs after the move or drag, which relies on lastButtonDown still holding the previous
    // frame. A second finger landing changes down[1] alone, so one down event for button 1 is
    // queued.
    for (int i = 0; i < kEventButtonCount; ++i)
    {
        if (down[i] == s_Mouse.lastButtonDown[i])
            continue;
        QueueMouseButtonEvent(i, down[i]);
        s_Mouse.lastButtonDown[i] = down[i];
    }
}

// Replaces the state without reporting key releases or queuing mouse-ups.
void ResetMouseEmulation() { s_Mouse = MouseEmulationState(); }
