#pragma once
// Game.RotatedGuiElement: draws its object's GUI texture or GUI text itself
// in the GUI pass, turned by tiltAngle degrees about a pivot, instead of
// leaving it to the GUI layer (the element is disabled at start). The pivot
// is the element's own centre (mode 0), the parent texture's centre (mode
// 1), or the element's own centre after it was swung orbitAngle degrees
// about the parent's centre (mode 2). Rects and pivots are taken once, at
// start, in GUI pixels (origin top left; screen rects have it bottom left).
// Subclasses set drawRect, rotationCentre, targetElement and isTexture
// themselves before ApplyRotation and DrawElement. Drawing happens once per
// frame, at its first Repaint event, and never while a scene is loading.
// An object without the element of its mode draws nothing. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Camera;
class GUIElement;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class RotatedGuiElement : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RotatedGuiElement, KeltoEngine::ScriptBehaviour)

public:
    // 0 own centre, 1 parent pivot, 2 swung about the parent pivot (0).
    KELTO_FIELD(public, int32_t, pivotMode);
    // Degrees the GUI is turned before drawing (10).
    KELTO_FIELD(public, float, tiltAngle);
    // The parent texture's centre, GUI pixels; (0, 0) without one.
    KELTO_FIELD(public, KeltoEngine::Vector2, parentPivot);
    // Degrees of mode 2's swing (5).
    KELTO_FIELD(public, float, orbitAngle);
    // Whether Start takes parentPivot from the parent (false).
    KELTO_FIELD(public, bool, useParentPivot);
    // A GUITexture (true) or a GUIText (false).
    KELTO_FIELD(public, bool, isTexture);
    // Optional; only subclasses render it.
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, previewCamera);
    // Mode 0's pivot, GUI pixels.
    KELTO_FIELD(public, KeltoEngine::Vector2, rotationCentre);
    // Where the element is drawn, GUI pixels.
    KELTO_FIELD(public, KeltoEngine::Rect, drawRect);
    // Null when the object lacks the element of its mode.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, targetElement);
    // Time.frameCount of the last drawing (0).
    KELTO_FIELD(public, int32_t, lastDrawFrame);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // The GUI content colour put back after a label: white.
        KELTO_FIELD(public, KeltoEngine::Color, restoreColour);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
    void ctor();

    // GUI layout off for this behaviour.
    KELTO_METHOD(public_virtual, void, Awake, ());
    // Disables the element, takes the parent pivot (modes 1 and 2 with
    // useParentPivot), then SetupFromElement(pivotMode, element).
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // r's centre; with flipY its y measured from the other edge.
    KELTO_METHOD(public_virtual, KeltoEngine::Vector2, GetRectCentre, (bool flipY, KeltoEngine::Rect r));
    // screenRect's GUI rect moved so its centre turns angle degrees about
    // pivot (GUI pixels); size kept.
    KELTO_METHOD(public_virtual, KeltoEngine::Rect, OrbitRect,
                 (KeltoEngine::Rect screenRect, KeltoEngine::Vector2 pivot, float angle));
    // A screen rect in GUI pixels; in text mode grown by 2 on every side.
    KELTO_METHOD(public_virtual, KeltoEngine::Rect, ToGuiRect, (KeltoEngine::Rect screenRect));
    // drawRect (and rotationCentre in modes 0 and 2) from e's screen rect;
    // other modes and a null e change nothing.
    KELTO_METHOD(public_virtual, void, SetupFromElement, (int32_t mode, Ref<KeltoEngine::GUIElement> e));
    // Turns the GUI matrix by tiltAngle about mode's pivot for the rest of
    // this GUI call and returns the pivot; (0, 0) and no turn for other modes.
    KELTO_METHOD(public_virtual, KeltoEngine::Vector2, ApplyRotation, (int32_t mode));
    // targetElement into drawRect: its texture stretched over the rect, or
    // its text as a label in its font and material colour (the content
    // colour restored after). Nothing without an element or a texture.
    KELTO_METHOD(public_virtual, void, DrawElement, ());
    // True once per frame, in its first Repaint event.
    KELTO_METHOD(public_virtual, bool, IsFirstRepaintThisFrame, ());
    KELTO_METHOD(public_virtual, void, OnGUI, ());
};
} // namespace Game
