#pragma once
// Game.ScreenMarkers: the battle tutorial's on-screen markers: a hint that
// steps through its pictures each time it is shown, five fixed markers, and
// a target marker placed over a point of the world. It has no frame logic;
// the battle controller's tutorial steps call it. Every marker is a GUI
// texture the scene supplies.
//
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class ScreenMarkers : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ScreenMarkers, KeltoEngine::ScriptBehaviour)

public:
    // In showing order.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, hintFrames);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, hint);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, marker1);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, marker2);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, marker3);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, marker4);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, marker5);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, targetMarker);
    // How often the hint has been shown: the index of its next picture.
    KELTO_FIELD(public, int32_t, hintFrameCount);

    KELTO_METHOD(public, void, Start, ());
    // In development builds one error line per missing marker; nothing else.
    KELTO_METHOD(public_virtual, void, CheckReferences, ());
    KELTO_METHOD(public_virtual, void, HideHint, ());
    // Hides a shown hint; else shows it with its next picture.
    KELTO_METHOD(public_virtual, void, ToggleHint, ());
    // An index past the pictures leaves the hint's picture as it is.
    KELTO_METHOD(public_virtual, void, SetHintFrame, (int32_t index));
    KELTO_METHOD(public_virtual, void, SetHintVisible, (bool visible));
    KELTO_METHOD(public_virtual, void, SetMarker1Visible, (bool visible));
    KELTO_METHOD(public_virtual, void, SetMarker2Visible, (bool visible));
    KELTO_METHOD(public_virtual, void, SetMarker3Visible, (bool visible));
    KELTO_METHOD(public_virtual, void, SetMarker4Visible, (bool visible));
    KELTO_METHOD(public_virtual, void, SetMarker5Visible, (bool visible));
    // Places the marker 100 pixels left of and above the position's screen
    // point, kept inside the screen's width, unless the position is zero
    // (then it keeps its place); then shows or hides it.
    KELTO_METHOD(public_virtual, void, ShowTargetMarker, (bool visible, KeltoEngine::Vector3 position));
};
} // namespace Game
