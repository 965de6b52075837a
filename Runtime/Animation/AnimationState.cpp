/*
 * Advances one clip's playback: an unbounded double time, a float time wrapped by the wrap mode, a
 * weight that may fade, and the clip events passed on the way. UpdateAnimationState is the step:
 * it moves the time, fires events, then handles fading. A cursor, made of an index and a mode,
 * remembers the next event between steps; seeking or changing direction makes the next firing
 * search for it again. Event handlers may seek, stop or turn the state, so its time and cursor are
 * checked again after a handler ran.
 */
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
AnimationState::ReleaseWrapper s_ReleaseWrapper = nullptr;

constexpr float kStateInfinity = std::numeric_limits<float>::infinity();

double StateClockTime()
{
    const TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

int SpeedSign(float speed) { return speed > 0.0f ? 1 : (speed < 0.0f ? -1 : 0); }

// Number of the period that holds t, negative before the start: with start 0 and length 2, t = 5
// gives 2 and t = -1 gives -1. Callers must rule out a length of 0 first.
double FloorPeriod(double t, double start, double length) { return std::floor((t - start) / length); }
} // namespace

void AnimationState::SetReleaseWrapper(ReleaseWrapper release) { s_ReleaseWrapper = release; }

AnimationState::AnimationState() = default;

AnimationState::~AnimationState()
{
    ReleaseCurveTable();
    // The clip's list would otherwise keep a node inside freed memory.
    m_ClipNode.Unlink();
    if (s_ReleaseWrapper != nullptr)
        s_ReleaseWrapper(*this);
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double time)
{
    m_Clip = clip;
    m_IsClone = isClone;
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_RangeStart = range.first;
        m_RangeStop = range.second;
        // Membership in this list is how LegacyClipChangedCallback reaches the state when the clip
        // changes or goes away.
        clip->GetStateList().PushBack(m_ClipNode);
        m_Name = name;
        m_HasEvents = clip->HasEvents();
    }
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    // The first step measures its elapsed time from here.
    m_LastGlobalTime = time;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_Fading = m_Enabled = m_StopWhenFaded = m_AutoCleanup = m_AutoFadeOutStarted = m_MarkedForDestroy = false;
    m_CursorMode = kCursorSeek;
    // Has to follow the range, time and speed, which it reads.
    SetWrapMode(wrapMode); // also the wrapped time of time 0 and the stop time
    m_DirtyMask = kRebindCurves | kResortStates;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock, so the time spent disabled is not played back as one large step. A state
    // that is already enabled keeps its clock.
    if (enabled && !m_Enabled)
        m_LastGlobalTime = StateClockTime();
    m_Enabled = enabled;
}

void AnimationState::SetTime(double seconds)
{
    m_Time = seconds;
    m_WrappedTime = WrapTime(seconds);
    // The old index says nothing about the new position; the next firing searches from the new
    // wrapped time.
    m_CursorMode = kCursorSeek;
}

void AnimationState::SetSpeed(float speed)
{
    // Parked means that a handler set the speed to 0 at an event, and the index still names that
    // event. Since it has fired, moving on steps past it first, in the direction of travel.
    if (m_CursorMode == kCursorParked)
    {
        if (speed != 0.0f)
        {
            bool forward = speed > 0.0f;
            const float length = m_RangeStop - m_RangeStart;
            // In odd half-periods ping-pong runs backwards through the clip. With range 0 to 2 and
            // time 3, the period is 1, so a positive speed moves towards lower event times.
            if (m_WrapMode == kWrapPingPong && length > 0.0f &&
                int64_t(FloorPeriod(m_Time, m_RangeStart, length)) % 2 != 0)
                forward = !forward;
            m_EventIndex += forward ? 1 : -1;
            m_CursorMode = kCursorValid;
        }
    }
    else if (SpeedSign(speed) != SpeedSign(m_Speed))
        m_CursorMode = kCursorSeek;
    m_Speed = speed;
    UpdateStopTime();
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(m_Time);
    UpdateStopTime();
}

void AnimationState::SetLayer(int32_t layer)
{
    if (layer != m_Layer)
        m_DirtyMask |= kResortStates;
    m_Layer = layer;
}

// Only the default and once modes have an end, which lies at the range start when playing
// backwards. The others get an infinity that playback does not reach. Speed 0 counts as forward.
void AnimationState::UpdateStopTime()
{
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = m_Speed >= 0.0f ? m_RangeStop : m_RangeStart;
    else
        m_StopTime = m_Speed >= 0.0f ? kStateInfinity : -kStateInfinity;
}

void AnimationState::Stop()
{
    // Only marks the state, and only if it was playing, so a second Stop does not mark it.
    if (m_Enabled && m_AutoCleanup)
        m_MarkedForDestroy = true;
    m_Enabled = m_Fading = m_StopWhenFaded = false;
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0);
    m_CursorMode = kCursorSeek;
}

float AnimationState::WrapTime(double t) const
{
    const double start = m_RangeStart;
    const double stop = m_RangeStop;
    // Inside the range all modes agree. The stop time itself is excluded, so a loop maps it to the
    // start.
    if (t >= start && t < stop)
        return float(t);
    const double length = stop - start;
    switch (m_WrapMode)
    {
    case kWrapOnce:
    case kWrapHoldLastFrame:
        return float(t >= stop ? stop : start);
    case kWrapLoop:
        // An empty range has no period: every time is its start.
        if (length <= 0.0)
            return m_RangeStart;
        // Example with range 1 to 3: t = 6.5 gives 1 + 5.5 - 2 * floor(2.75) = 2.5. The floor also
        // brings times before the start into the range.
        return float(start + (t - start) - length * std::floor((t - start) / length));
    case kWrapPingPong:
    {
        if (length <= 0.0)
            return m_RangeStart;
        const double x = t - start;
        // Folds the time over a double period into -length to length, so that the distance from 0
        // tells how far the end is. With start 0 and length 2, t = 3 gives r = 1 and t = 5 gives r
        // = -1; both yield 1, once on the way back and once going forward.
        const double r = x - 2.0 * length * std::floor(x / (2.0 * length)) - length;
        return float(start + length - std::fabs(r));
    }
    default:
        return float(t);
    }
}

void AnimationState::FadeTo(bool stopWhenFaded, float target, float length)
{
    // Weight change per second. For lengths up to a millisecond a huge factor replaces the
    // division, which avoids dividing by zero.
    float speed = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // Repeating a fade to the same target must not slow it down: going from 1 to 0 over one
    // second, a second call at weight 0.5 would halve the speed, so the faster one is kept.
    if (m_Fading && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed))
        speed = m_FadeSpeed;
    // At the target the speed would be 0 and the fade would never finish. A large speed makes the
    // next step overshoot and end it, which also carries out a requested stop.
    if (std::fabs(speed) < 0.0001f)
        speed = 100000.0f;
    m_FadeSpeed = speed;
    m_FadeTarget = target;
    m_StopWhenFaded = stopWhenFaded;
    m_Fading = true;
    m_AutoFadeOutStarted = false;
}

void AnimationState::SetWeightImmediate(float weight)
{
    m_Weight = weight;
    m_Fading = m_StopWhenFaded = m_AutoFadeOutStarted = false;
}

// Returns true only if the state was stopped, not when a fade merely reached its target.
bool AnimationState::StepFade(bool instant, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    // Finished once the weight is past the target. Speed -2, weight 0.1 and a step of 0.1 give
    // -0.1, below a target of 0, so the weight is set to 0. Landing exactly on the target ends the
    // fade one step later.
    const bool done = instant || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) ||
                      (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!done)
        return false;
    m_Weight = m_FadeTarget;
    m_Fading = m_AutoFadeOutStarted = false;
    if (!m_StopWhenFaded)
        return false;
    // Stop resets the wrapped time, so the final pose's time is saved first for SetupFinalSample.
    m_TimeAtStop = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFading(float dt)
{
    bool stopped = false;
    if (!m_AutoFadeOutStarted && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // How far playback is past the point where the fade-out has to begin. With stop time 3 and
        // fade length 0.5 that point is 2.5, so time 2.7 gives 0.2, and the fade is advanced by
        // that amount at once.
        const double overshoot = m_Speed >= 0.0f ? m_Time - (double(m_StopTime) - m_FadeOutLength)
                                                 : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (overshoot > 0.0)
        {
            FadeTo(true, 0.0f, m_FadeOutLength);
            // Keeps later steps from starting the fade-out again; set after FadeTo, which clears
            // it.
            m_AutoFadeOutStarted = true;
            stopped = StepFade(m_FadeOutLength == 0.0f, float(overshoot));
        }
    }
    if (m_Fading)
        stopped = StepFade(false, dt) || stopped;
    return stopped;
}

bool AnimationState::UpdateAnimationState(double globalTime, Object& component)
{
    // Subtracted as doubles before narrowing, so a large clock value does not cost the small step
    // its precision.
    const float dt = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_Speed * dt;
    // A state at speed 0 passes no events, but its fade still goes on below.
    if (delta != 0.0f)
    {
        const float oldWrapped = m_WrappedTime;
        const double start = m_RangeStart;
        const double stop = m_RangeStop;
        const double length = stop - start;
        m_Time += delta;
        float newWrapped = oldWrapped + delta;
        switch (m_WrapMode)
        {
        case kWrapDefault:
            break;
        case kWrapOnce:
        case kWrapHoldLastFrame:
            newWrapped = float(std::clamp(m_Time, start, stop));
            break;
        case kWrapLoop:
            // Within the range the float sum is kept; only a step that leaves it is wrapped again
            // from the double time.
            if (!(newWrapped >= m_RangeStart && newWrapped < m_RangeStop))
                newWrapped = length <= 0.0 ? m_RangeStart : float(start + (m_Time - start) - length * FloorPeriod(m_Time, start, length));
            break;
        case kWrapPingPong:
            newWrapped = WrapTime(float(m_Time));
            break;
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        // Runs before the new wrapped time is stored, because the event search starts from the old
        // one.
        if (m_HasEvents && m_Clip != nullptr)
            FireEventsOfAdvance(oldWrapped, delta, component);
        // A different value here means that a handler moved the state, and its choice must not be
        // overwritten.
        if (m_WrappedTime == oldWrapped)
            m_WrappedTime = newWrapped;
    }
    return UpdateFading(dt);
}

int32_t AnimationState::EventCount() const { return m_Clip ? int32_t(m_Clip->GetEvents().size()) : 0; }

// Splits the step at a loop or turning point into runs that pass the events in one direction. If a
// handler redirects the state in the first run, FireEvents returns false and the second run is
// dropped.
void AnimationState::FireEventsOfAdvance(float oldWrapped, float delta, Object& component)
{
    const bool forward = m_Speed >= 0.0f;
    const double start = m_RangeStart;
    const double stop = m_RangeStop;
    const double length = stop - start;
    const double oldTime = m_Time - delta;
    const int32_t count = EventCount();
    switch (m_WrapMode)
    {
    case kWrapOnce:
    case kWrapHoldLastFrame:
        FireEvents(forward, float(m_Time), false, 0.0, 0.0, component);
        return;
    case kWrapLoop:
    {
        if (length <= 0.0)
        {
            FireEvents(forward, m_RangeStart, false, 0.0, 0.0, component);
            return;
        }
        // Unwrapped times at which the old and new periods begin. With range 0 to 2, going from
        // 1.5 to 2.5 gives 0 and 2: events are fired up to 2, then from the first one up to 0.5.
        const double oldBase = start + length * FloorPeriod(oldTime, start, length);
        const double newBase = start + length * FloorPeriod(m_Time, start, length);
        const float newWrapped = float(m_Time - newBase + start);
        const float passed = oldWrapped + delta;
        // The wrapped time sums floats while the period comes from the double
        // time: a sum that reaches the end while the time falls short of it
        // has not wrapped, and firing from the first event would repeat them.
        if (forward && passed >= m_RangeStop && newBase > oldBase)
        {
            if (FireEvents(true, m_RangeStop, false, start, oldBase, component))
            {
                m_EventIndex = 0;
                m_CursorMode = kCursorValid;
                FireEvents(true, newWrapped, false, start, newBase, component);
            }
        }
        else if (!forward && passed < m_RangeStart && newBase < oldBase)
        {
            if (FireEvents(false, m_RangeStart, false, start, oldBase, component))
            {
                m_EventIndex = count - 1;
                m_CursorMode = kCursorValid;
                FireEvents(false, newWrapped, false, start, newBase, component);
            }
        }
        else
            FireEvents(forward, passed, false, start, oldBase, component);
        return;
    }
    case kWrapPingPong:
    {
        if (length <= 0.0)
        {
            FireEvents(forward, m_RangeStart, false, 0.0, 0.0, component);
            return;
        }
        // Half-periods are numbered from the start: even ones run forward through the clip, odd
        // ones backward, and a negative speed reverses both.
        const int64_t p0 = int64_t(FloorPeriod(oldTime, start, length));
        const int64_t p1 = int64_t(FloorPeriod(m_Time, start, length));
        const bool odd1 = (p1 % 2) != 0;
        const bool travelForward = (m_Speed > 0.0f && !odd1) || (m_Speed < 0.0f && odd1);
        const float newWrapped = WrapTime(float(m_Time));
        // The map back to unwrapped time in half-period p.
        const auto offsetOf = [&](int64_t p) { return (p % 2 != 0) ? start + double(p + 1) * length : start + double(p) * length; };
        if (p0 == p1)
        {
            FireEvents(travelForward, newWrapped, odd1, start, offsetOf(p1), component);
            return;
        }
        const auto& events = m_Clip->GetEvents();
        if (!travelForward)
        {
            // Turned at the end: an event lying exactly there fires once.
            if (FireEvents(true, m_RangeStop, (p0 % 2) != 0, start, offsetOf(p0), component))
            {
                m_EventIndex = count - 1;
                if (count > 0 && events[size_t(count - 1)].time == m_RangeStop)
                    --m_EventIndex;
                m_CursorMode = kCursorValid;
                FireEvents(false, newWrapped, odd1, start, offsetOf(p1), component);
            }
        }
        else
        {
            if (FireEvents(false, m_RangeStart, (p0 % 2) != 0, start, offsetOf(p0), component))
            {
                m_EventIndex = 0;
                // Turned at the start: an event exactly there already fired in the backward run,
                // so the cursor begins after it.
                if (count > 0 && events[0].time == m_RangeStart)
                    m_EventIndex = 1;
                m_CursorMode = kCursorValid;
                FireEvents(true, newWrapped, odd1, start, offsetOf(p1), component);
            }
        }
        return;
    }
    default:
        FireEvents(forward, oldWrapped + delta, false, 0.0, 0.0, component);
        return;
    }
}

// Fires events from the cursor up to and including targetTime. The direction is that of travel
// through the clip, which in ping-pong can differ from the sign of the speed. Base, offset and
// mirrored convert an event's time back to unwrapped time. Returns false if a handler moved,
// turned or halted the state; the caller must then fire no more in this step.
bool AnimationState::FireEvents(bool forward, float targetTime, bool mirrored, double base, double offset,
                                Object& component)
{
    if (m_Clip == nullptr)
        return true;
    const float entryWrapped = m_WrappedTime;
    const int entrySign = SpeedSign(m_Speed);
    auto& events = m_Clip->GetEvents();
    const int32_t count = int32_t(events.size());
    if (m_CursorMode == kCursorSeek)
    {
        // The comparison includes the wrapped time itself, so an event exactly at the position
        // sought is fired.
        int32_t found = -1;
        if (forward)
        {
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= entryWrapped)
                    found = i;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= entryWrapped)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            m_CursorMode = kCursorValid;
        }
        else
        {
            // Nothing lies ahead in this direction: park the index past the
            // end so that an event behind the seek time is not fired.
            m_EventIndex = forward ? count : -1;
            m_CursorMode = kCursorExhausted;
        }
    }
    while (m_EventIndex >= 0 && m_EventIndex < count)
    {
        // The clip may lose or gain events in a handler: index afresh.
        if (m_Clip == nullptr || m_EventIndex >= int32_t(m_Clip->GetEvents().size()))
            return true;
        AnimationEvent& event = m_Clip->GetEvents()[size_t(m_EventIndex)];
        // Copied before firing, since the handler may change the event list and leave the
        // reference dangling.
        const float t = event.time;
        // An event exactly at the target fires now, and the index moves past it, so the next step
        // does not repeat it.
        if ((forward && t > targetTime) || (!forward && t < targetTime))
            return true;
        FireAnimationEvent(event, this, component);
        // The mode was not seek when the loop began, so the handler has moved, stopped or turned
        // this state.
        if (m_CursorMode == kCursorSeek)
        {
            // With the direction unchanged or another time set, the handler's own values stand and
            // the next step searches afresh.
            if (SpeedSign(m_Speed) == entrySign || m_WrappedTime != entryWrapped)
                return false;
            // The handler turned or halted the state at this event.
            const double local = mirrored ? -(double(t) - base) : double(t) - base;
            m_Time = local + offset;
            m_WrappedTime = t;
            if (m_Speed == 0.0f)
                m_CursorMode = kCursorParked;
            else
            {
                // Steps back over the event that just fired, as the new direction would otherwise
                // meet it again.
                m_EventIndex += forward ? -1 : 1;
                m_CursorMode = kCursorValid;
            }
            return false;
        }
        m_EventIndex += forward ? 1 : -1;
    }
    return true;
}

void AnimationState::AllocateCurveTable(int32_t count)
{
    ReleaseCurveTable();
    // At least one entry, so even a state without curves has a table; null is left to mean that
    // none was set up.
    m_CurveTable = new LegacyStateCurve[size_t(std::max(count, 1))];
    m_OwnsCurveTable = true;
}

void AnimationState::ReleaseCurveTable()
{
    if (m_OwnsCurveTable)
        delete[] m_CurveTable;
    m_CurveTable = nullptr;
    m_OwnsCurveTable = false;
}

// Only borrows the pointer: it is valid just until the other state releases or reallocates its
// table.
void AnimationState::ShareCurveTable(AnimationState& other)
{
    ReleaseCurveTable();
    m_CurveTable = other.m_CurveTable;
    m_OwnsCurveTable = false;
}

// Lets a stopped state be sampled once more at the time it stopped. The weight lies just above the
// sampling threshold, so it hardly affects other states of its layer, yet normalisation raises it
// to 1 where it is alone. Must be followed by CleanupFinalSample, whose second swap restores the
// time.
void AnimationState::SetupFinalSample()
{
    std::swap(m_WrappedTime, m_TimeAtStop);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001f;
    // Set directly, as SetEnabled would restart the clock.
    m_Enabled = true;
}

void AnimationState::CleanupFinalSample()
{
    std::swap(m_WrappedTime, m_TimeAtStop);
    m_Weight = m_SavedWeight;
    m_Enabled = false;
}

void AnimationState::ClipChanged(AnimationClip* clip)
{
    if (clip == nullptr)
    {
        m_Clip = nullptr;
        // The range and times keep their last values; only the access to the clip ends.
        m_HasEvents = false;
    }
    else
    {
        const std::pair<float, float> range = clip->GetRange();
        m_RangeStart = range.first;
        m_RangeStop = range.second;
        m_HasEvents = clip->HasEvents();
        UpdateStopTime();
    }
    // The curve table points into the clip's curves, so it has to be built again before the next
    // sampling.
    m_DirtyMask |= kRebindCurves;
}

void LegacyClipChangedCallback(AnimationClip* clip, IntrusiveList<AnimationState>& states)
{
    for (ListNode<AnimationState>* node = states.First(); node != states.End(); node = node->next)
        node->owner->ClipChanged(clip);
    // Unlinked only after the walk, which needs each node's next pointer.
    if (clip == nullptr)
        states.UnlinkAll();
}
