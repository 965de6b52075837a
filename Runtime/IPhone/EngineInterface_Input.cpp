// The shell's input entries: touches and view rules, motion sensors and the
// accelerometer. The touch entries describe each platform touch for the
// engine's touch tables.
#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/IPhone/EngineInterface_Local.h"
#include "Runtime/IPhone/MouseEmulation.h"
#include "Runtime/IPhone/ScreenManager.h"
#include "Runtime/PlatformServices/SensorInput.h"
#include "Runtime/PlatformServices/TouchInput.h"

#include "Platform/ShellKit/Touch.h"
#include "Platform/ShellKit/View.h"

#include <vector>

namespace
{
// Reused from event to event: no allocation once they have grown.
std::vector<PlatformTouch> s_ChangedTouches;
// Refilled on each event with the addresses of the touches the event carries. The vector owns
// nothing, so the entries are good only as identities once the event is over.
std::vector<const void*> s_AllTouches;

Vector2f ToVector(const ShellKit::Point& point)
{
    return Vector2f(static_cast<float>(point.x), static_cast<float>(point.y));
}

// Turns one shell touch into the engine's record. Position, previous position and reference size
// come from one and the same view, so they can be compared with each other.
PlatformTouch DescribeTouch(const ShellKit::Touch& touch, const ShellKit::View* mainView)
{
    PlatformTouch described;
    described.touch = &touch;
    described.view = touch.GetView();
    described.phase = static_cast<int32_t>(touch.GetPhase());
    described.timestamp = touch.GetTimestamp();
    described.tapCount = touch.GetTapCount();
    // The touch's own view is the default space. The main view replaces it only when there is one
    // and the touched view was registered with kViewTouchesInMainView.
    const ShellKit::View* reference = touch.GetView();
    if (mainView && GetViewTouchMode(reference) == kViewTouchesInMainView)
        reference = mainView;
    described.location = ToVector(touch.LocationInView(reference));
    described.previousLocation = ToVector(touch.PreviousLocationInView(reference));
    // A touch without a view, and not redirected to the main view, keeps the referenceSize that
    // PlatformTouch starts with.
    if (reference)
    {
        const ShellKit::Rect bounds = reference->GetBounds();
        described.referenceSize =
            Vector2f(static_cast<float>(bounds.size.width), static_cast<float>(bounds.size.height));
    }
    return described;
}

// Shared by all four touch phases. The phase is read from each touch in DescribeTouch, so the
// entry that was called makes no difference to the result.
void ForwardTouches(KeltoTouchSet touches, KeltoTouchEvent event)
{
    const auto* changed = reinterpret_cast<const ShellKit::TouchSet*>(touches);
    const auto* carrier = reinterpret_cast<const ShellKit::Event*>(event);
    // Asked for once per event, so that all touches of the event are measured against the same
    // main view.
    const ShellKit::View* mainView = KeltoGetKeltoView();
    s_ChangedTouches.clear();
    // A null set leaves the list empty, and ProcessTouches below is still called with it.
    if (changed)
        for (const ShellKit::Touch* touch : *changed)
            if (touch)
                s_ChangedTouches.push_back(DescribeTouch(*touch, mainView));
    s_AllTouches.clear();
    if (carrier)
        s_AllTouches.assign(carrier->AllTouches().begin(), carrier->AllTouches().end());
    const ScreenManager* screen = GetScreenManager();
    // Before a screen manager exists the size passed on is zero, so the receiver has to cope with
    // a zero width and height.
    const Vector2f screenSize =
        screen ? Vector2f(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight())) : kVector2fZero;
    ProcessTouches(s_ChangedTouches, s_AllTouches, screenSize);
}
} // namespace

void LatchInputFrame()
{
    LatchTouches();
    EmulateMouseFromTouches();
    KeltoPollGameControllers();
}

void EngineTouchesBegan(KeltoTouchSet touches, KeltoTouchEvent event) { ForwardTouches(touches, event); }
void EngineTouchesMoved(KeltoTouchSet touches, KeltoTouchEvent event) { ForwardTouches(touches, event); }
void EngineTouchesEnded(KeltoTouchSet touches, KeltoTouchEvent event) { ForwardTouches(touches, event); }
void EngineTouchesCancelled(KeltoTouchSet touches, KeltoTouchEvent event) { ForwardTouches(touches, event); }

void EngineSetViewTouchMode(KeltoViewRef view, int mode) { SetViewTouchMode(view, mode); }
void EngineRemoveViewTouchMode(KeltoViewRef view) { RemoveViewTouchMode(view); }

// The names cross over here: the plain gyro rate is stored as the raw rate, while the unbiased one
// in the next entry becomes the engine's ordinary rotation rate.
void EngineSetGyroRotationRate(float x, float y, float z) { SetRawRotationRate(x, y, z); }
void EngineSetGyroRotationRateUnbiased(float x, float y, float z) { SetRotationRate(x, y, z); }
void EngineSetUserAcceleration(float x, float y, float z) { SetUserAcceleration(x, y, z); }
void EngineSetGravity(float x, float y, float z) { SetGravity(x, y, z); }
void EngineSetAttitude(float x, float y, float z, float w) { SetAttitude(x, y, z, w); }
void EngineQueueAcceleration(float x, float y, float z, double timestamp) { OnAcceleration(x, y, z, timestamp); }

void EngineSetLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                       float verticalAccuracy)
{
    // The timestamp leads for a location but comes last for a heading. The numbers convert into
    // each other silently, so a swapped argument would still compile.
    SetLocation(timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy);
}

void EngineSetHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp)
{
    SetHeading(magneticHeading, trueHeading, x, y, z, timestamp);
}
