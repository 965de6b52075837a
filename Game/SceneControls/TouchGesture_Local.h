#pragma once
// The two-finger gesture state machine the touch walker and its lens-zoom
// twin share. Each controller has the same tracking fields and an enum with
// the states named alike (Idle, OneFinger, TwoFingers, Pinching, Twisting,
// Lifting); what a lone finger held past the delay (or lifted) does is the
// controller's own (settle).

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Math/Vector2.h"

namespace Game::TouchGesture
{
using namespace KeltoEngine;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// v divided by its length: a zero-length vector gives not-a-numbers, whose
// comparisons are all false.
inline Vector2 Direction(Vector2 v) { return v / v.get_magnitude(); }

// Where the pair of fingers was a frame ago.
inline Vector2 LastSpan(const Touch& first, const Touch& second)
{
    return (second.get_position() - second.get_deltaPosition()) - (first.get_position() - first.get_deltaPosition());
}

inline bool IsHeld(TouchPhase phase)
{
    return phase == TouchPhase::Moved || phase == TouchPhase::Stationary || phase == TouchPhase::Ended;
}

template<class State, class Controller, class Settle>
void Track(Controller& self, float delay, Settle settle)
{
    const int32_t touchCount = Input::get_touchCount();
    if (touchCount == 0)
    {
        self.ResetGesture();
        return;
    }
    Ref<Array<Touch>> touches = Input::get_touches();
    Touch first{};
    Touch second{};
    bool haveFirst = false;
    bool haveSecond = false;
    const int32_t frame = Time::get_frameCount();

    if (self.gestureState == State::Idle)
    {
        for (Touch touch : *touches)
        {
            if (touch.get_phase() == TouchPhase::Ended || touch.get_phase() == TouchPhase::Canceled)
                continue;
            self.gestureState = State::OneFinger;
            self.firstDownTime = Time::get_time();
            self.trackedFingerIds[0] = touch.get_fingerId();
            self.trackedStartPositions[0] = touch.get_position();
            self.trackedStartFrames[0] = frame;
            break;
        }
    }
    if (self.gestureState == State::OneFinger)
    {
        for (Touch touch : *touches)
        {
            if (touch.get_phase() == TouchPhase::Canceled)
                continue;
            if (touchCount > 1 && touch.get_fingerId() != self.trackedFingerIds[0])
            {
                self.gestureState = State::TwoFingers;
                self.trackedFingerIds[1] = touch.get_fingerId();
                self.trackedStartPositions[1] = touch.get_position();
                self.trackedStartFrames[1] = frame;
                break;
            }
            if (touchCount == 1 && touch.get_fingerId() == self.trackedFingerIds[0] &&
                (Time::get_time() > self.firstDownTime + delay || touch.get_phase() == TouchPhase::Ended))
            {
                settle();
                break;
            }
        }
    }
    if (self.gestureState == State::TwoFingers)
    {
        for (Touch touch : *touches)
        {
            const int32_t id = touch.get_fingerId();
            if (touch.get_phase() == TouchPhase::Began)
            {
                if (id == self.trackedFingerIds[0] && self.trackedStartFrames[0] == frame)
                {
                    first = touch;
                    haveFirst = true;
                }
                else if (id != self.trackedFingerIds[0] && id != self.trackedFingerIds[1])
                {
                    // A new finger takes the second place; its start stays.
                    self.trackedFingerIds[1] = id;
                    second = touch;
                    haveSecond = true;
                }
            }
            else if (IsHeld(touch.get_phase()))
            {
                if (id == self.trackedFingerIds[0])
                {
                    first = touch;
                    haveFirst = true;
                }
                else if (id == self.trackedFingerIds[1])
                {
                    second = touch;
                    haveSecond = true;
                }
            }
        }
        if (!haveFirst)
        {
            self.gestureState = State::Lifting;
        }
        else if (haveSecond)
        {
            // The kind is told once, twist first; a disabled kind holds the
            // gesture until the fingers lift.
            const Vector2 startSpan = self.trackedStartPositions[1] - self.trackedStartPositions[0];
            const Vector2 span = second.get_position() - first.get_position();
            const float c = Vector2::Dot(Direction(startSpan), Direction(span));
            if (c < 1 && Mathf::Acos(c) > self.twistThresholdDegrees * kDegreesToRadians)
                self.gestureState = State::Twisting;
            if (self.gestureState == State::TwoFingers &&
                Mathf::Abs(startSpan.get_magnitude() - span.get_magnitude()) > self.pinchThreshold)
                self.gestureState = State::Pinching;
        }
    }
    if (self.gestureState == State::Pinching || self.gestureState == State::Twisting)
    {
        for (Touch touch : *touches)
        {
            if (!IsHeld(touch.get_phase()))
                continue;
            if (touch.get_fingerId() == self.trackedFingerIds[0])
            {
                first = touch;
                haveFirst = true;
            }
            else if (touch.get_fingerId() == self.trackedFingerIds[1])
            {
                second = touch;
                haveSecond = true;
            }
        }
        if (!haveFirst)
            self.gestureState = State::Lifting;
        else if (haveSecond)
            self.ApplyCameraGesture(first, second);
    }
}

// The change of the fingers' distance since the last frame, in pixels.
inline float PinchDelta(const Touch& first, const Touch& second)
{
    return (second.get_position() - first.get_position()).get_magnitude() - LastSpan(first, second).get_magnitude();
}
} // namespace Game::TouchGesture
