#pragma once
// KeltoEngine.Camera: a camera component. Every operation is an internal
// call on the engine's camera; setters of the projection only store the value
// and mark the projection for recalculation. Screen points are pixels from
// the lower-left corner of the target; viewport points run 0..1 across the
// camera's pixel rectangle; z is the distance in front of the camera.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Math/Rect.h"

namespace KeltoEngine
{
class RenderTexture;

class Camera : public Behaviour
{
    KELTO_MANAGED_CLASS(Camera, Behaviour)

    KELTO_METHOD(public, float, get_fieldOfView, ());
    KELTO_METHOD(public, void, set_fieldOfView, (float value));
    KELTO_METHOD(public, float, get_nearClipPlane, ());
    KELTO_METHOD(public, float, get_farClipPlane, ());
    KELTO_METHOD(public, float, get_orthographicSize, ());
    KELTO_METHOD(public, void, set_orthographicSize, (float value));
    KELTO_METHOD(public, bool, get_orthographic, ());
    KELTO_METHOD(public, void, set_orthographic, (bool value));
    KELTO_METHOD(public, float, get_depth, ());
    KELTO_METHOD(public, int32_t, get_cullingMask, ());
    KELTO_METHOD(public, int32_t, get_eventMask, ());
    // 1 sky, 2 solid colour, 3 depth only, 4 nothing.
    KELTO_METHOD(public, int32_t, get_clearFlags, ());
    KELTO_METHOD(public, void, set_backgroundColor, (Color value));
    KELTO_METHOD(public, Rect, get_pixelRect, ());
    // Divided by the target size into the normalised viewport; a target of
    // size 0 gives (0, 0, 0, 0).
    KELTO_METHOD(public, void, set_pixelRect, (Rect value));
    KELTO_METHOD(public, float, get_pixelHeight, ());
    // Null when the camera draws to the screen.
    KELTO_METHOD(public, Ref<RenderTexture>, get_targetTexture, ());
    // (0, 0, 0) for a point on the camera's plane.
    KELTO_METHOD(public, Vector3, WorldToScreenPoint, (Vector3 position));
    KELTO_METHOD(public, Vector3, WorldToViewportPoint, (Vector3 position));
    // (0, 0, 0) when the point cannot be unprojected.
    KELTO_METHOD(public, Vector3, ScreenToWorldPoint, (Vector3 position));
    KELTO_METHOD(public, Vector3, ScreenToViewportPoint, (Vector3 position));
    // The position's z is ignored; the ray starts on the near plane.
    KELTO_METHOD(public, Ray, ScreenPointToRay, (Vector3 position));
    // The first enabled camera of an active object tagged "MainCamera".
    KELTO_METHOD(public_static, Ref<Camera>, get_main, ());
    KELTO_METHOD(public_static, Ref<Camera>, get_mainCamera, ());
    KELTO_METHOD(public_static, int32_t, get_allCamerasCount, ());
    // Texture cameras, then screen cameras, each by depth; the rest of the
    // array is nulled. Null raises NullReferenceException, a short array
    // ArgumentException. Answers the count.
    KELTO_METHOD(public_static, int32_t, GetAllCameras, (Ref<Aotrun::ArrayOf<Ref<Camera>>> cameras));
    // Renders now, outside the frame's camera loop.
    KELTO_METHOD(public, void, Render, ());
};
} // namespace KeltoEngine
