#pragma once
// Game.TweenDefaults: the tweening library's defaults, set once before first
// use (static constructor). Start-up takes duration, delay, colourProperty,
// easing, localSpace, coordinateSpace and unscaledTime from here when a
// table lacks them; the rest serve the followers, gizmos, camera fade, path
// aiming and look tweens.

#include "Game/Tweening/TweenTypes.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector3.h"

namespace Game
{
class TweenDefaults : public System::Object
{
    KELTO_MANAGED_CLASS(TweenDefaults, System::Object)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, float, duration);                     // seconds, 1
        KELTO_FIELD(public, float, delay);                        // seconds, 0
        KELTO_FIELD(public, NamedColour, colourProperty);         // 0
        KELTO_FIELD(public, EaseKind, easing);                    // ExponentialOut
        KELTO_FIELD(public, bool, localSpace);                    // false
        KELTO_FIELD(public, KeltoEngine::Space, coordinateSpace); // Self
        KELTO_FIELD(public, KeltoEngine::Color, lineColour);      // white: path lines drawn without a colour
        KELTO_FIELD(public, float, updateTimeFactor);             // 0.05: followers scale a given duration by it
        KELTO_FIELD(public, float, updateTime);                   // followers' time without a duration
        KELTO_FIELD(public, int32_t, cameraFadeDepth);            // the camera-fade overlay's depth, 999999
        KELTO_FIELD(public, float, aimAhead);                     // path aiming, 0.05 of the progress
        KELTO_FIELD(public, bool, unscaledTime);                  // false
        KELTO_FIELD(public, KeltoEngine::Vector3, upAxis);        // (0, 1, 0): look tweens' up
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
} // namespace Game
