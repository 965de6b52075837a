#pragma once
// Game.Tweener: one running tween, the component on the game object it
// changes, and the library's static entry points.
//
// A caller builds an argument table (Hash, or a Hashtable by hand), and an
// entry point cleans it (CleanArgs: numbers to floats, keys lower-cased),
// writes its kind and mode words and calls Launch, which puts the table at
// the front of `registry` and adds a Tweener to the target; the component's
// Awake reads the table (ReadArguments). Start waits out `delay`
// (DelayWait), then BeginTween sends the start message, settles conflicts
// with running tweens of the same kind (ResolveConflicts) and picks the
// generator and applier of the kind and mode (GenerateTargets, rows in
// TweenDispatch.h). Every frame (every fixed step when the object had a
// rigid body at wake) StepTween applies the eased value, sends the update
// message and advances `progress`; FinishTween snaps to the end, then loops
// (LoopTween, RestartLoop) or disposes of the tween.
//
// Keys the library reads: target, tweenid, tweenname, kind, mode, duration,
// delay, speed, easing, loopmode, coordinatespace, localspace, unscaledtime,
// colourproperty, startcallback, updatecallback, completecallback (each
// with "target" and "param" appended: receiver and argument), childtween;
// the kinds read their own.
//
// Thread: main thread only; the registry and cameraFadeObject are shared
// statics without locks.

#include "Game/Tweening/TweenTypes.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <cstdint>
#include <type_traits>

namespace KeltoEngine
{
class AudioClip;
class AudioSource;
class GameObject;
class Texture;
class Texture2D;
} // namespace KeltoEngine

namespace Game
{
class PathSpline;

class Tweener : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Tweener, KeltoEngine::ScriptBehaviour)

public:
    using Hashtable = System::Collections::Hashtable;

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // The argument tables of the live tweens, newest first.
        KELTO_FIELD(public, Ref<System::Collections::ArrayList>, registry);
        // The camera-fade overlay; null until made.
        KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, cameraFadeObject);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    KELTO_FIELD(public, Ref<System::String>, tweenId);
    KELTO_FIELD(public, Ref<System::String>, kind);
    KELTO_FIELD(public, Ref<System::String>, mode);
    KELTO_FIELD(public, EaseKind, easing);
    KELTO_FIELD(public, float, duration);             // seconds of one pass
    KELTO_FIELD(public, float, delay);                // seconds before each pass; a pause shortens it
    KELTO_FIELD(public, LoopMode, loopMode);
    KELTO_FIELD(public, bool, running);               // between a begin and the end of its pass
    KELTO_FIELD(public, bool, paused);
    KELTO_FIELD(public, Ref<System::String>, tweenName);
    KELTO_FIELD(public, float, elapsed);              // seconds run in this pass
    KELTO_FIELD(public, float, progress);             // 0 at a pass's start, 1 at its end; not clamped
    KELTO_FIELD(public, float, delayStartTime);       // game time the current wait began
    KELTO_FIELD(public, bool, localSpace);
    KELTO_FIELD(public, bool, restarting);            // begins after the first skip conflicts and generation
    KELTO_FIELD(public, bool, reversed);              // the pass runs from 1 down to 0
    KELTO_FIELD(public, bool, resumePending);         // a resumed delay wait begins the tween itself
    KELTO_FIELD(public, bool, hasRigidbody);          // steps in the fixed step; set at wake only
    KELTO_FIELD(public, Ref<Hashtable>, args);        // this tween's registry entry
    KELTO_FIELD(public, KeltoEngine::Space, coordinateSpace);
    KELTO_FIELD(public, Ref<EaseFunction>, easeFunction);
    KELTO_FIELD(public, Ref<ApplyStep>, applyStep);   // null: the tween runs its time, setting nothing
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, audioSource);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector3>>, vector3Slots);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, vector2Slots);
    // Rows of three (start, end, current): row r's colours at 3r, 3r+1, 3r+2.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Color>>, colourSlots);
    KELTO_FIELD(public, Ref<Array<float>>, floatSlots);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Rect>>, rectSlots);
    KELTO_FIELD(public, Ref<PathSpline>, pathSpline);
    KELTO_FIELD(public, KeltoEngine::Vector3, valueBeforeStep);
    KELTO_FIELD(public, KeltoEngine::Vector3, valueAfterStep);
    KELTO_FIELD(public, NamedColour, colourProperty);
    KELTO_FIELD(public, float, lastRealtime);         // real time at wake, begin and every step
    KELTO_FIELD(public, bool, unscaledTime);
    // Set by Dispose: the start step and the dispatcher stop there.
    KELTO_FIELD(public, bool, disposed);

    // ---- tables ----
    // A table of alternating keys and values; an odd count logs an error
    // and answers null; a key given twice raises ArgumentException.
    KELTO_METHOD(public_static, Ref<Hashtable>, Hash, (Ref<Array<System::Object>> keysAndValues));
    // The same from C++ arguments (C#'s params): value types are boxed.
    template<class... A>
    static Ref<Hashtable> Hash(const A&... keysAndValues)
    {
        Ref<Array<System::Object>> items = Array<System::Object>::New(int32_t(sizeof...(A)));
        int32_t index = 0;
        ((items[index++] = BoxArgument(keysAndValues)), ...);
        return Hash(items);
    }
    // Turns the caller's 32-bit integers and doubles into floats in place,
    // then answers a new table of the same entries with lower-cased keys
    // (two keys differing only in case raise ArgumentException).
    KELTO_METHOD(public_static, Ref<Hashtable>, CleanArgs, (Ref<Hashtable> table));
    // Registers a cleaned table whose kind and mode are set (adding
    // `tweenid` and `target` when absent) and adds a Tweener to target; the
    // component reads the table before Launch returns.
    KELTO_METHOD(public_static, void, Launch, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    // Launches an empty relative move (amount zero, duration 0).
    KELTO_METHOD(public_static, void, WarmUp, (Ref<KeltoEngine::GameObject> target));
    // A relative move by amount over duration seconds, in `coordinatespace`.
    KELTO_METHOD(public_static, void, MoveBy,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    KELTO_METHOD(public_static, void, MoveBy, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    // ---- scale (the transform's local scale) ----
    KELTO_METHOD(public_static, void, ScaleTo, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ScaleTo,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 scale, float duration));
    // Sets the given scale at once and tweens back to the scale of the call.
    KELTO_METHOD(public_static, void, ScaleFrom, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ScaleFrom,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 scale, float duration));
    KELTO_METHOD(public_static, void, ScaleOffset, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ScaleOffset,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    KELTO_METHOD(public_static, void, ScaleMultiply, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ScaleMultiply,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));

    // ---- position ----
    // To `position` (a Transform is read at the call), or along `path`.
    KELTO_METHOD(public_static, void, MoveTo, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, MoveTo,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 position, float duration));
    // Places the object at the start now and moves it back to where it stood.
    KELTO_METHOD(public_static, void, MoveFrom, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, MoveFrom,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 position, float duration));
    // A relative move; the same as MoveBy.
    KELTO_METHOD(public_static, void, MoveOffset, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, MoveOffset,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));

    // ---- rotation (Euler angles in degrees) ----
    KELTO_METHOD(public_static, void, RotateTo, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, RotateTo,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 rotation, float duration));
    // Turns the object at once and tweens back to the angles of the call.
    KELTO_METHOD(public_static, void, RotateFrom, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, RotateFrom,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 rotation, float duration));
    // By `amount` degrees.
    KELTO_METHOD(public_static, void, RotateOffset, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, RotateOffset,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    // By `amount` whole turns.
    KELTO_METHOD(public_static, void, RotateMultiply, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, RotateMultiply,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    // end moved by at most one turn so that start to end is the shorter way
    // (a difference of exactly 180 stays); the point at t of that way.
    KELTO_METHOD(public_static, float, ShortestAngleLerp, (float start, float end, float t));

    // ---- look ----
    // Turns to face `aimat` (a Transform or a world point).
    KELTO_METHOD(public_static, void, LookTo, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, LookTo,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 point, float duration));
    // Faces `aimat` at once and launches a rotate-to back to the angles of
    // the call.
    KELTO_METHOD(public_static, void, LookFrom, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, LookFrom,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 point, float duration));

    // ---- paths (a uniform Catmull-Rom spline through the nodes) ----
    // The nodes with a handle before and after (mirrored ends, or the
    // joint's neighbours on a closed path); a new array.
    KELTO_METHOD(public_static, Ref<Array<KeltoEngine::Vector3>>, MakeSplinePoints,
                 (Ref<Array<KeltoEngine::Vector3>> nodes));
    // The point at fraction t of spline points (t not clamped; fewer than
    // four points or a negative t raise IndexOutOfRangeException).
    KELTO_METHOD(public_static, KeltoEngine::Vector3, SampleSpline,
                 (Ref<Array<KeltoEngine::Vector3>> points, float t));
    // The curve's length as 20 chords per node.
    KELTO_METHOD(public_static, float, PathLength, (Ref<Array<KeltoEngine::Vector3>> nodes));
    KELTO_METHOD(public_static, float, MeasurePath, (Ref<Array<KeltoEngine::Transform>> nodes));
    // Sets the target's world position to the path's point at fraction t.
    KELTO_METHOD(public_static, void, PlaceOnPath,
                 (Ref<KeltoEngine::GameObject> target, Ref<Array<KeltoEngine::Vector3>> nodes, float t));
    KELTO_METHOD(public_static, void, PlaceOnPath,
                 (Ref<KeltoEngine::Transform> target, Ref<Array<KeltoEngine::Vector3>> nodes, float t));
    KELTO_METHOD(public_static, void, PlaceOnPath,
                 (Ref<KeltoEngine::GameObject> target, Ref<Array<KeltoEngine::Transform>> nodes, float t));
    KELTO_METHOD(public_static, void, PlaceOnPath,
                 (Ref<KeltoEngine::Transform> target, Ref<Array<KeltoEngine::Transform>> nodes, float t));
    KELTO_METHOD(public_static, KeltoEngine::Vector3, PathPointAt, (Ref<Array<KeltoEngine::Vector3>> nodes, float t));
    KELTO_METHOD(public_static, KeltoEngine::Vector3, PathPointAt,
                 (Ref<Array<KeltoEngine::Transform>> nodes, float t));

    // ---- values: eased from `from` to `to` (float, Vector2, Vector3,
    // Color or Rect) and handed each frame to `updatecallback` ----
    KELTO_METHOD(public_static, void, TweenValue, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));

    // ---- colour: the object's GUI texture, else GUI text, else renderer
    // materials, else light; every descendant too unless `withchildren` is
    // false ----
    KELTO_METHOD(public_static, void, ColourTo, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ColourTo,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Color colour, float duration));
    // Shows the given colour at once and tweens back to the colour of the call.
    KELTO_METHOD(public_static, void, ColourFrom, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ColourFrom,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Color colour, float duration));
    KELTO_METHOD(public_static, void, FadeTo, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FadeTo, (Ref<KeltoEngine::GameObject> target, float alpha, float duration));
    KELTO_METHOD(public_static, void, FadeFrom, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FadeFrom, (Ref<KeltoEngine::GameObject> target, float alpha, float duration));
    // The same on the screen fade overlay (AddFade), `amount` its alpha;
    // without an overlay an error is logged and nothing starts.
    KELTO_METHOD(public_static, void, CameraFadeTo, (Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, CameraFadeTo, (float amount, float duration));
    KELTO_METHOD(public_static, void, CameraFadeFrom, (Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, CameraFadeFrom, (float amount, float duration));

    // ---- the screen fade overlay: one GUI texture over the screen ----
    // A screen-sized texture of one colour.
    KELTO_METHOD(public_static, Ref<KeltoEngine::Texture2D>, MakeScreenTexture, (KeltoEngine::Color colour));
    // Makes the overlay (transparent, at (0.5, 0.5, depth)) and answers it;
    // null while one exists. Without a texture it shows black.
    KELTO_METHOD(public_static, Ref<KeltoEngine::GameObject>, AddFade,
                 (Ref<KeltoEngine::Texture> texture, int32_t depth));
    KELTO_METHOD(public_static, Ref<KeltoEngine::GameObject>, AddFade, (Ref<KeltoEngine::Texture> texture));
    KELTO_METHOD(public_static, Ref<KeltoEngine::GameObject>, AddFade, ());
    // These do nothing without an overlay.
    KELTO_METHOD(public_static, void, SetFadeDepth, (int32_t depth));
    KELTO_METHOD(public_static, void, SwapFadeTexture, (Ref<KeltoEngine::Texture> texture));
    KELTO_METHOD(public_static, void, RemoveFade, ());

    // ---- shakes: a fresh random offset each frame within `amount`,
    // narrowing to nothing by the end ----
    KELTO_METHOD(public_static, void, ShakePosition, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ShakePosition,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    KELTO_METHOD(public_static, void, ShakeScale, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ShakeScale,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    KELTO_METHOD(public_static, void, ShakeRotation, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, ShakeRotation,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));

    // ---- punches: a decaying swing of `amount` about the start ----
    KELTO_METHOD(public_static, void, PunchPosition, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, PunchPosition,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    KELTO_METHOD(public_static, void, PunchRotation, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, PunchRotation,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    KELTO_METHOD(public_static, void, PunchScale, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, PunchScale,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 amount, float duration));
    // amplitude * 2^(-10 t) * sin(2 pi t / 0.3); exactly 0 at 0 and 1.
    KELTO_METHOD(public, float, PunchCurve, (float amplitude, float t));

    // ---- audio: an AudioSource's volume and pitch; a clip played once ----
    KELTO_METHOD(public_static, void, AudioTo, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, AudioTo,
                 (Ref<KeltoEngine::GameObject> target, float volume, float pitch, float duration));
    // Sets the given volume and pitch at once and tweens back to the old ones.
    KELTO_METHOD(public_static, void, AudioFrom, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, AudioFrom,
                 (Ref<KeltoEngine::GameObject> target, float volume, float pitch, float duration));
    // Plays `clip` once after `delay`; the tween lasts the clip at its pitch.
    KELTO_METHOD(public_static, void, OneShot, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, OneShot,
                 (Ref<KeltoEngine::GameObject> target, Ref<KeltoEngine::AudioClip> clip, float delay));

    // ---- damping: part of the way toward target by speed x the frame's
    // time; no overshoot while speed x dt stays below 1 ----
    KELTO_METHOD(public_static, float, DampFloat, (float current, float target, float speed));
    KELTO_METHOD(public_static, KeltoEngine::Vector2, DampVector2,
                 (KeltoEngine::Vector2 current, KeltoEngine::Vector2 target, float speed));
    KELTO_METHOD(public_static, KeltoEngine::Vector3, DampVector3,
                 (KeltoEngine::Vector3 current, KeltoEngine::Vector3 target, float speed));
    KELTO_METHOD(public_static, KeltoEngine::Rect, DampRect,
                 (KeltoEngine::Rect current, KeltoEngine::Rect target, float speed));

    // ---- followers: called once per frame, each call smooth-damps a
    // property part of the way toward the table's target (the tween keys),
    // with no component and no speed kept between calls ----
    KELTO_METHOD(public_static, void, FollowPosition, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FollowPosition,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 position, float duration));
    KELTO_METHOD(public_static, void, FollowRotation, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FollowRotation,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 rotation, float duration));
    KELTO_METHOD(public_static, void, FollowScale, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FollowScale,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 scale, float duration));
    // Turns toward `aimat`; without it logs an error and changes nothing.
    KELTO_METHOD(public_static, void, FollowLook, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FollowLook,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Vector3 point, float duration));
    KELTO_METHOD(public_static, void, FollowColor, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FollowColor,
                 (Ref<KeltoEngine::GameObject> target, KeltoEngine::Color colour, float duration));
    // The colour follower on alpha alone: `alpha` is copied into the
    // caller's table as `alphachannel`.
    KELTO_METHOD(public_static, void, FollowFade, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FollowFade, (Ref<KeltoEngine::GameObject> target, float alpha, float duration));
    // Without a source logs an error and changes nothing.
    KELTO_METHOD(public_static, void, FollowAudio, (Ref<KeltoEngine::GameObject> target, Ref<Hashtable> table));
    KELTO_METHOD(public_static, void, FollowAudio,
                 (Ref<KeltoEngine::GameObject> target, float volume, float pitch, float duration));

    // ---- gizmos: a path as its straight lines or its curve, in the given
    // colour or TweenDefaults.lineColour; an empty path draws nothing ----
    KELTO_METHOD(public_static, void, DrawNodeLinesWith,
                 (Ref<Array<KeltoEngine::Vector3>> points, KeltoEngine::Color colour, Ref<System::String> style));
    KELTO_METHOD(public_static, void, DrawCurveWith,
                 (Ref<Array<KeltoEngine::Vector3>> nodes, KeltoEngine::Color colour, Ref<System::String> style));
    // The two styles the workers know: engine gizmo lines, and one the
    // player cannot draw (each segment logs an error); any other draws and
    // logs nothing.
    static Ref<System::String> GizmoDrawStyle();
    static Ref<System::String> UnavailableDrawStyle();
    KELTO_METHOD(public_static, void, DrawNodeLines, (Ref<Array<KeltoEngine::Vector3>> nodes));
    KELTO_METHOD(public_static, void, DrawNodeLines, (Ref<Array<KeltoEngine::Vector3>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawNodeLines, (Ref<Array<KeltoEngine::Transform>> nodes));
    KELTO_METHOD(public_static, void, DrawNodeLines, (Ref<Array<KeltoEngine::Transform>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawNodeLinesGizmo, (Ref<Array<KeltoEngine::Vector3>> nodes));
    KELTO_METHOD(public_static, void, DrawNodeLinesGizmo, (Ref<Array<KeltoEngine::Vector3>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawNodeLinesGizmo, (Ref<Array<KeltoEngine::Transform>> nodes));
    KELTO_METHOD(public_static, void, DrawNodeLinesGizmo, (Ref<Array<KeltoEngine::Transform>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawNodeLinesUnavailable, (Ref<Array<KeltoEngine::Vector3>> nodes));
    KELTO_METHOD(public_static, void, DrawNodeLinesUnavailable, (Ref<Array<KeltoEngine::Vector3>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawNodeLinesUnavailable, (Ref<Array<KeltoEngine::Transform>> nodes));
    KELTO_METHOD(public_static, void, DrawNodeLinesUnavailable, (Ref<Array<KeltoEngine::Transform>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawCurve, (Ref<Array<KeltoEngine::Vector3>> nodes));
    KELTO_METHOD(public_static, void, DrawCurve, (Ref<Array<KeltoEngine::Vector3>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawCurve, (Ref<Array<KeltoEngine::Transform>> nodes));
    KELTO_METHOD(public_static, void, DrawCurve, (Ref<Array<KeltoEngine::Transform>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawCurveGizmo, (Ref<Array<KeltoEngine::Vector3>> nodes));
    KELTO_METHOD(public_static, void, DrawCurveGizmo, (Ref<Array<KeltoEngine::Vector3>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawCurveGizmo, (Ref<Array<KeltoEngine::Transform>> nodes));
    KELTO_METHOD(public_static, void, DrawCurveGizmo, (Ref<Array<KeltoEngine::Transform>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawCurveUnavailable, (Ref<Array<KeltoEngine::Vector3>> nodes));
    KELTO_METHOD(public_static, void, DrawCurveUnavailable, (Ref<Array<KeltoEngine::Vector3>> nodes, KeltoEngine::Color colour));
    KELTO_METHOD(public_static, void, DrawCurveUnavailable, (Ref<Array<KeltoEngine::Transform>> nodes));
    KELTO_METHOD(public_static, void, DrawCurveUnavailable, (Ref<Array<KeltoEngine::Transform>> nodes, KeltoEngine::Color colour));

    // ---- control: per object (its own tweens, and with the flag every
    // descendant's), or everywhere (the hosts of the registry's tables). A
    // kind prefix is matched, ignoring case, against the kind word followed
    // by the mode word ("moveto"); a name exactly against `tweenname` ----
    KELTO_METHOD(public_static, void, ResumeAll, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_static, void, ResumeAll, (Ref<KeltoEngine::GameObject> target, bool withChildren));
    KELTO_METHOD(public_static, void, ResumeAll, ());
    KELTO_METHOD(public_static, void, ResumeByKind, (Ref<KeltoEngine::GameObject> target, Ref<System::String> prefix));
    KELTO_METHOD(public_static, void, ResumeByKind,
                 (Ref<KeltoEngine::GameObject> target, Ref<System::String> prefix, bool withChildren));
    KELTO_METHOD(public_static, void, ResumeByKind, (Ref<System::String> prefix));
    KELTO_METHOD(public_static, void, PauseAll, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_static, void, PauseAll, (Ref<KeltoEngine::GameObject> target, bool withChildren));
    KELTO_METHOD(public_static, void, PauseAll, ());
    KELTO_METHOD(public_static, void, PauseByKind, (Ref<KeltoEngine::GameObject> target, Ref<System::String> prefix));
    KELTO_METHOD(public_static, void, PauseByKind,
                 (Ref<KeltoEngine::GameObject> target, Ref<System::String> prefix, bool withChildren));
    KELTO_METHOD(public_static, void, PauseByKind, (Ref<System::String> prefix));
    KELTO_METHOD(public_static, void, StopAll, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_static, void, StopAll, (Ref<KeltoEngine::GameObject> target, bool withChildren));
    // Stops every tween and empties the registry.
    KELTO_METHOD(public_static, void, StopAll, ());
    KELTO_METHOD(public_static, void, StopByKind, (Ref<KeltoEngine::GameObject> target, Ref<System::String> prefix));
    KELTO_METHOD(public_static, void, StopByKind,
                 (Ref<KeltoEngine::GameObject> target, Ref<System::String> prefix, bool withChildren));
    KELTO_METHOD(public_static, void, StopByKind, (Ref<System::String> prefix));
    KELTO_METHOD(public_static, void, StopByLabel, (Ref<KeltoEngine::GameObject> target, Ref<System::String> name));
    KELTO_METHOD(public_static, void, StopByLabel,
                 (Ref<KeltoEngine::GameObject> target, Ref<System::String> name, bool withChildren));
    KELTO_METHOD(public_static, void, StopByLabel, (Ref<System::String> name));
    // Per object: its components, paused ones too, not its children's.
    // Everywhere: the registry's tables.
    KELTO_METHOD(public_static, int32_t, CountAll, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_static, int32_t, CountByKind, (Ref<KeltoEngine::GameObject> target, Ref<System::String> prefix));
    KELTO_METHOD(public_static, int32_t, CountAll, ());
    KELTO_METHOD(public_static, int32_t, CountByKind, (Ref<System::String> prefix));
    // The control actions on this one tween.
    KELTO_METHOD(public, void, Pause, ());
    KELTO_METHOD(public, void, Resume, ());

    // A new identifier of 15 characters, each drawn (Random.Range) from the
    // first 60 of "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789".
    KELTO_METHOD(public_static, Ref<System::String>, MakeId, ());

    // ---- lifecycle ----
    // Removes this tween's table from the registry and destroys the
    // component (at the end of the frame). Once only.
    KELTO_METHOD(public, void, Dispose, ());
    // Runs the generator of the kind and mode and installs the applier.
    KELTO_METHOD(public, void, GenerateTargets, ());
    KELTO_METHOD(public, void, ReadArguments, ());
    KELTO_METHOD(public, void, BeginTween, ());
    KELTO_METHOD(public, void, StepTween, ());
    KELTO_METHOD(public, void, AdvanceFraction, ());
    KELTO_METHOD(public, void, FinishTween, ());
    KELTO_METHOD(public, void, LoopTween, ());
    KELTO_METHOD(public, void, RestartDelayWait, ());
    KELTO_METHOD(public, Enumerator, DelayWait, ());
    KELTO_METHOD(public, Enumerator, RestartLoop, ());
    // Sends the message named under key ("startcallback", "updatecallback",
    // "completecallback") to key+"target" (else this object) with
    // key+"param"; nothing for a table holding `childtween`.
    KELTO_METHOD(public, void, SendCallback, (Ref<System::String> key));
    KELTO_METHOD(public, void, ResolveConflicts, ());

    // ---- the kinds' generators (run once at the begin) and appliers ----
    KELTO_METHOD(public, void, GenerateScaleTargets, ());
    KELTO_METHOD(public, void, GenerateScaleMultiplyTargets, ());
    KELTO_METHOD(public, void, GenerateScaleOffsetTargets, ());
    KELTO_METHOD(public, void, ApplyScaleTargets, ());
    KELTO_METHOD(public, void, GenerateMoveToTargets, ());
    KELTO_METHOD(public, void, ApplyMoveToTargets, ());
    KELTO_METHOD(public, void, GenerateMoveRelativeTargets, ());
    KELTO_METHOD(public, void, ApplyMoveRelativeTargets, ());
    KELTO_METHOD(public, void, GeneratePathTargets, ());
    KELTO_METHOD(public, void, ApplyPathTargets, ());
    KELTO_METHOD(public, void, GenerateRotateToTargets, ());
    KELTO_METHOD(public, void, GenerateRotateOffsetTargets, ());
    KELTO_METHOD(public, void, GenerateRotateMultiplyTargets, ());
    KELTO_METHOD(public, void, ApplyRotateToTargets, ());
    KELTO_METHOD(public, void, ApplyRotateRelativeTargets, ());
    KELTO_METHOD(public, void, GenerateLookTargets, ());
    KELTO_METHOD(public, void, ApplyLookTargets, ());
    KELTO_METHOD(public, void, GenerateFloatTargets, ());
    KELTO_METHOD(public, void, GenerateVector2Targets, ());
    KELTO_METHOD(public, void, GenerateVector3Targets, ());
    KELTO_METHOD(public, void, GenerateColourValueTargets, ());
    KELTO_METHOD(public, void, GenerateRectTargets, ());
    KELTO_METHOD(public, void, ApplyFloatTargets, ());
    KELTO_METHOD(public, void, ApplyVector2Targets, ());
    KELTO_METHOD(public, void, ApplyVector3Targets, ());
    KELTO_METHOD(public, void, ApplyColourValueTargets, ());
    KELTO_METHOD(public, void, ApplyRectTargets, ());
    KELTO_METHOD(public, void, GenerateColourTargets, ());
    KELTO_METHOD(public, void, ApplyColourTargets, ());
    KELTO_METHOD(public, void, GenerateShakePositionTargets, ());
    KELTO_METHOD(public, void, GenerateShakeScaleTargets, ());
    KELTO_METHOD(public, void, GenerateShakeRotationTargets, ());
    KELTO_METHOD(public, void, ApplyShakePositionTargets, ());
    KELTO_METHOD(public, void, ApplyShakeScaleTargets, ());
    KELTO_METHOD(public, void, ApplyShakeRotationTargets, ());
    KELTO_METHOD(public, void, GeneratePunchPositionTargets, ());
    KELTO_METHOD(public, void, GeneratePunchRotationTargets, ());
    KELTO_METHOD(public, void, GeneratePunchScaleTargets, ());
    KELTO_METHOD(public, void, ApplyPunchPositionTargets, ());
    KELTO_METHOD(public, void, ApplyPunchRotationTargets, ());
    KELTO_METHOD(public, void, ApplyPunchScaleTargets, ());
    KELTO_METHOD(public, void, GenerateAudioTargets, ());
    KELTO_METHOD(public, void, ApplyAudioTargets, ());
    KELTO_METHOD(public, void, GenerateOneShotTargets, ());
    KELTO_METHOD(public, void, ApplyOneShotTargets, ());

    // ---- easing ----
    // Binds easeFunction to the equation of `easing` (0..31); keeps it
    // otherwise.
    KELTO_METHOD(public, void, SelectEasing, ());
    KELTO_METHOD(public, float, QuadraticIn, (float start, float end, float value));
    KELTO_METHOD(public, float, QuadraticOut, (float start, float end, float value));
    KELTO_METHOD(public, float, QuadraticInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, CubicIn, (float start, float end, float value));
    KELTO_METHOD(public, float, CubicOut, (float start, float end, float value));
    KELTO_METHOD(public, float, CubicInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, QuarticIn, (float start, float end, float value));
    KELTO_METHOD(public, float, QuarticOut, (float start, float end, float value));
    KELTO_METHOD(public, float, QuarticInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, QuinticIn, (float start, float end, float value));
    KELTO_METHOD(public, float, QuinticOut, (float start, float end, float value));
    KELTO_METHOD(public, float, QuinticInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, SineIn, (float start, float end, float value));
    KELTO_METHOD(public, float, SineOut, (float start, float end, float value));
    KELTO_METHOD(public, float, SineInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, ExponentialIn, (float start, float end, float value));
    KELTO_METHOD(public, float, ExponentialOut, (float start, float end, float value));
    KELTO_METHOD(public, float, ExponentialInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, CircularIn, (float start, float end, float value));
    KELTO_METHOD(public, float, CircularOut, (float start, float end, float value));
    KELTO_METHOD(public, float, CircularInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, Linear, (float start, float end, float value));
    KELTO_METHOD(public, float, SpringSettle, (float start, float end, float value));
    KELTO_METHOD(public, float, BounceIn, (float start, float end, float value));
    KELTO_METHOD(public, float, BounceOut, (float start, float end, float value));
    KELTO_METHOD(public, float, BounceInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, BackIn, (float start, float end, float value));
    KELTO_METHOD(public, float, BackOut, (float start, float end, float value));
    KELTO_METHOD(public, float, BackInOut, (float start, float end, float value));
    KELTO_METHOD(public, float, ElasticIn, (float start, float end, float value));
    KELTO_METHOD(public, float, ElasticOut, (float start, float end, float value));
    KELTO_METHOD(public, float, ElasticInOut, (float start, float end, float value));

    // The component's engine messages.
    void Awake();
    Enumerator Start();
    void Update();
    void FixedUpdate();
    // The turn toward `aimat` of a running move, shake or punch.
    void LateUpdate();
    void OnEnable();
    void OnDestroy();

private:
    // One frame's (or fixed step's) advance of a running pass.
    void Tick();
    void RemoveOwnTable();
    // `duration` = distance / `speed` when the table holds a positive
    // speed; a speed of 0 or less warns and keeps the duration.
    void DurationFromSpeed(float distance);
    // New slots (start, end, current and any more) and the duration of a
    // `speed` over the straight distance between start and end.
    void SetVectorTargets(KeltoEngine::Vector3 start, KeltoEngine::Vector3 end, int32_t count = 3);
    // The eased point of each component at `progress`.
    KeltoEngine::Vector3 EaseVector(KeltoEngine::Vector3 start, KeltoEngine::Vector3 end);
    // After a step that set the transform: a body takes the move through
    // MovePosition, the transform going back to valueBeforeStep.
    void HandMoveToBody();
    // The same for a turn, through MoveRotation.
    void HandTurnToBody();
    // `vector3Slots` of count zeroes with the amount in slot 1: `amount`,
    // else `x`, `y`, `z` (shakes and punches).
    void SetAmountSlots(int32_t count);
    // Slot 2 = a random offset within slot 1 narrowed by 1 - progress.
    void DrawShakeOffset();
    // Slot 2 = the punch curve of each axis of slot 1 at progress.
    void PunchOffset();
    // Moves by `move` along coordinateSpace's axes, the object turned to
    // the start angles in slot anglesSlot while the table holds `aimat`,
    // then hands the step to a body.
    void TranslateFromStartAxes(KeltoEngine::Vector3 move, int32_t anglesSlot);
    // The current value of a value tween, boxed under
    // `updatecallbackparam` (the end value at progress 1).
    template<class T>
    void ReportValue(const T& current, const T& end);

    template<class T>
    static Ref<System::Object> BoxArgument(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, Ref<System::Object>>)
            return Ref<System::Object>(value);
        else
            return BoxValue(value);
    }

public:
};
} // namespace Game
