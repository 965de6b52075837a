/*
 * Moves an aim offset with each shot and brings it back to zero afterwards. Configure and the
 * setters store the figures and derive the box; Kick then adds random steps to offset, passes the
 * result through ClampToBox and restarts holdTimer. Update counts that timer down and, once it is
 * 0, shrinks the offset frame by frame until the component goes idle. Kick, ClampToBox and Update
 * share shotCount and driftDirection, which decide how a long burst sways.
 */
#include "Game/Effects/AimRecoil.h"

#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Convert.h"

namespace Game
{
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

namespace
{
float RecoilDraw(float min, float max) { return GameplayUtil::RandomRange(min, max); }

// One axis of the recovery: toward zero by step, never past it.
float RecoverTowardZero(float value, float step)
{
    // With value 0.03 and step 0.05 the subtraction gives -0.02, which becomes 0. Without this
    // stop the offset would swing around zero and Update's exact test for 0 might not be met.
    if (value > 0)
    {
        value = value - step;
        if (value < 0)
            value = 0;
    }
    else if (value < 0)
    {
        value = value + step;
        if (value > 0)
            value = 0;
    }
    return value;
}
} // namespace

void AimRecoil::ctor()
{
    auxScale = 1.0f;
    // Stands until the first SetJitter or Configure replaces it.
    box = Rect(-100, -100, 100, 100);
    recoverySpeed = 3.0f;
}

void AimRecoil::cctor()
{
    StaticFields& s = Statics();
    s.KickFactor = 2.0f;
    s.JitterFactor = 1.0f;
    s.WideFactor = 3.0f;
}

void AimRecoil::SetHalfExtent(float x, float y) { halfExtent = Vector2(x, y); }

void AimRecoil::SetAuxFlag(bool value) { auxFlag = value; }

void AimRecoil::SetWideBox(bool value) { wideBox = value; }

void AimRecoil::SetAuxScale(float value) { auxScale = value; }

void AimRecoil::SetReferencePoint(float x, float y)
{
    referencePoint = Vector2(x, y);
    referenceRect.set_x(x);
    referenceRect.set_y(y);
}

// Clearing active makes Update return at once until the next Kick. shotCount and driftDirection
// are not touched here; Update clears them itself after its call.
void AimRecoil::ResetOffset()
{
    holdTimer = 0;
    offset.set_x(0);
    offset.set_y(0);
    active = false;
}

void AimRecoil::SetRecoverySpeed(float value) { recoverySpeed = value; }

void AimRecoil::SetHoldTime(float value) { holdTime = value; }

void AimRecoil::SetKick(float value)
{
    kick = value;
    kickScaled = value * Statics().KickFactor;
}

void AimRecoil::SetJitter(float value)
{
    jitter = value;
    // Must be stored before ComputeBox, which reads jitterScaled.
    jitterScaled = value * Statics().JitterFactor;
    box = ComputeBox();
}

void AimRecoil::Configure(bool wide, bool aux, Ref<System::Object> holdTimeValue, float kickValue, float jitterValue,
                          float halfX, float halfY, float recovery)
{
    // SetJitter computes the box from the kick and the wide flag: they come first.
    SetRecoverySpeed(recovery);
    // A value that cannot be converted raises here, after the recovery speed is stored and before
    // any other setting changes.
    SetHoldTime(System::Convert::ToSingle(holdTimeValue.Get()));
    SetWideBox(wide);
    SetAuxFlag(aux);
    SetKick(kickValue);
    SetJitter(jitterValue);
    SetHalfExtent(halfX, halfY);
}

Vector2 AimRecoil::Kick()
{
    const float kickFactor = Statics().KickFactor;
    const float k = kickScaled;
    const float j = jitterScaled;
    active = true;
    float x = offset.get_x();
    float y = offset.get_y();
    // Nonzero only while the hold of an earlier kick runs, so the first shot of a burst skips this
    // part. A shot during recovery also skips it, but starts from the offset still left.
    if (holdTimer != 0)
    {
        // A shot into a running burst: spread and climb.
        x = x + GameplayUtil::RandomInCircle(k + j).x;
        // Climbing lowers y: with KickFactor 2 and k = 6 the shot climbs by 2 to 8.
        y = y - RecoilDraw(kickFactor, kickFactor + k);
    }
    x = x + RecoilDraw(-j, j);
    shotCount = shotCount + 1;
    // Shots one to five add only jitter here; the sideways sway starts with the sixth.
    if (shotCount < 6)
        y = y + RecoilDraw(-j, 0);
    else
    {
        if (shotCount == 6)
            driftDirection = 0;
        // With k = 2 a set direction moves x by 4 to 12 that way. With none yet, the draw runs
        // from -8 to 12, until ClampToBox meets a side edge and sets one.
        if (driftDirection > 0)
            x = x + RecoilDraw(2 * k, 6 * k);
        else if (driftDirection < 0)
            x = x - RecoilDraw(2 * k, 6 * k);
        else
            x = x + RecoilDraw(-4 * k, 6 * k);
        y = y + RecoilDraw(-k, k);
        y = y + RecoilDraw(-j, 0);
    }
    // Runs after shotCount has grown, so the sixth shot can already turn the sway at an edge.
    const Vector2 clamped = ClampToBox(box, Vector2(x, y));
    offset.set_x(clamped.x);
    offset.set_y(clamped.y);
    // Set last, because the burst test above needs the time left from the previous kick.
    holdTimer = holdTime;
    return clamped;
}

Vector2 AimRecoil::ClampToBox(Rect bounds, Vector2 point)
{
    // The engine's half-open containment on the raw numbers: for the
    // symmetric boxes only the lower-left quarter passes untouched.
    if (bounds.Contains(point))
        return point;
    // Width and height serve as maxima here. In a box of (-12, -12, 12, 12) the point (5, 5) fails
    // Contains but meets no edge test below, so it also comes back unchanged.
    const float xMin = bounds.get_x(), yMin = bounds.get_y();
    const float xMax = bounds.get_width(), yMax = bounds.get_height();
    const float edge = xMax / 5;
    if (point.x >= xMax)
    {
        // With xMax 12, edge is 2.4 and x lands between 9.6 and 14.4, so the result can lie
        // slightly outside the box.
        point.x = xMax + RecoilDraw(-edge, edge);
        if (shotCount > 5 && driftDirection >= 0)
            driftDirection = -1;
    }
    else if (point.x <= xMin)
    {
        point.x = xMin + RecoilDraw(-edge, edge);
        if (shotCount > 5 && driftDirection <= 0)
            driftDirection = 1;
    }
    if (point.y >= yMax)
        point.y = yMax + RecoilDraw(-edge, edge);
    else if (point.y <= yMin)
        point.y = yMin + RecoilDraw(-edge, edge);
    return point;
}

// Kick 3 and jitter 1 with factors 2 and 1 give m = 7 and the box (-7, -7, 7, 7); wideBox makes it
// (-21, -21, 21, 21).
Rect AimRecoil::ComputeBox()
{
    const StaticFields& s = Statics();
    const float m = kick * s.KickFactor + jitterScaled * s.JitterFactor;
    float e = -m;
    if (wideBox)
        e = e * s.WideFactor;
    return Rect(e, e, -e, -e);
}

void AimRecoil::Update()
{
    if (!active)
        return;
    const float dt = KeltoEngine::Time::get_deltaTime();
    if (holdTimer != 0)
    {
        holdTimer = holdTimer - dt;
        if (holdTimer < 0)
        {
            // The burst is over; recovery starts in the next frame.
            holdTimer = 0;
            shotCount = 0;
            driftDirection = 0;
        }
        return;
    }
    const float step = recoverySpeed * dt;
    const float x = RecoverTowardZero(offset.get_x(), step);
    const float y = RecoverTowardZero(offset.get_y(), step);
    offset.set_x(x);
    offset.set_y(y);
    // Exact comparison works because RecoverTowardZero assigns 0 itself. The axes shrink
    // separately, so the smaller one waits at 0 for the other.
    if (x == 0 && y == 0)
    {
        ResetOffset();
        shotCount = 0;
        driftDirection = 0;
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AimRecoil, "Assembly-CSharp", "Game", "AimRecoil") {}
