#pragma once
// Screen-space elements authored in reference pixels (ScreenScale) that
// follow the real screen:
// - GuiElementLayout sits beside one GUI texture or GUI text. When it starts
//   it captures the element's authored (design) rectangle and places it for
//   the current screen: scaled and letterboxed, by screen ratio from an
//   edge, pinned to an anchor, or over the whole screen. An extra zoom then
//   scales a GUI texture around one of ten alignment points.
// - GuiCameraViewport gives its camera a centred pixel viewport of a scaled
//   size, frames it with a GUI texture, keeps it on screen and zooms both.
//
// Refresh is not idempotent: it captures whatever the element holds, so a
// script re-running it first gives the element its authored inset and pivot.
//
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Camera;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GuiElementLayout : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GuiElementLayout, KeltoEngine::ScriptBehaviour)

    // The one font whose GUI texts are scaled in size; the others take a
    // size-class font instead (SizeClassFont).
    static constexpr const char* kScalableFontName = "Scalable";

    // 0: Refresh captures the design rectangle from the element; other
    // values keep the stored design values.
    KELTO_FIELD(public, int32_t, referenceSource);
    // 0: the GUI texture; 1: the GUI text; other values place nothing.
    KELTO_FIELD(public, int32_t, elementKind);
    // 1: ScreenScale fit height; 2: fit width; other values: no set-up.
    KELTO_FIELD(public, int32_t, fit);
    KELTO_FIELD(public, int32_t, alignment);
    KELTO_FIELD(public, int32_t, anchor);
    KELTO_FIELD(public, float, extraScale);
    KELTO_FIELD(public, bool, fullScreen);
    KELTO_FIELD(public, bool, placeByScreenRatio);
    KELTO_FIELD(public, bool, placeWithoutOffset);
    KELTO_FIELD(public, int32_t, edgeMode);
    KELTO_FIELD(public, bool, usePivot);
    // Reference pixels as authored, screen pixels after layout.
    KELTO_FIELD(public, float, pivotX);
    KELTO_FIELD(public, float, pivotY);
    KELTO_FIELD(public, float, designX);
    KELTO_FIELD(public, float, designY);
    KELTO_FIELD(public, float, designWidth);
    KELTO_FIELD(public, float, designHeight);
    KELTO_FIELD(internal, float, savedPivotX);
    KELTO_FIELD(internal, float, savedPivotY);
    KELTO_FIELD(internal, float, fitScale);
    KELTO_FIELD(internal, float, overflow);

    KELTO_METHOD(public, void, Refresh, ());
    KELTO_METHOD(public, void, ApplyLayout, ());
    KELTO_METHOD(public, void, ApplyAlignment, ());
    KELTO_METHOD(public, void, AlignWithin, (int32_t align));
    KELTO_METHOD(public, void, SetExtraScale, (float scale));
    KELTO_METHOD(public, void, SetExtraScaleAligned, (int32_t align, float scale));
    KELTO_METHOD(public, KeltoEngine::Vector2, PlaceByScreenRatio, ());
    KELTO_METHOD(public, KeltoEngine::Vector2, GetScaledPosition, (bool forText));
    KELTO_METHOD(public, void, PlaceByAnchor, ());
    KELTO_METHOD(public, float, GetOverflow, ());
    void ctor();

private:
    void Start();
};

class GuiCameraViewport : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GuiCameraViewport, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, frame);
    // Reference pixels until Place scales it to screen pixels.
    KELTO_FIELD(public, KeltoEngine::Vector2, viewSize);
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, viewCamera);
    KELTO_FIELD(public, Ref<GuiElementLayout>, frameLayout);

    KELTO_METHOD(public, void, CacheComponents, ());
    KELTO_METHOD(public, void, Place, ());
    KELTO_METHOD(public, void, KeepOnScreen, ());
    KELTO_METHOD(public, void, SetZoom, (float zoom));
    void ctor();

private:
    void Awake();
    void Start();
    void Update();
};
} // namespace Game
