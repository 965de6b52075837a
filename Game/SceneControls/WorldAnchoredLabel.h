#pragma once
// Game.WorldAnchoredLabel: a one-line label beside its object on screen,
// drawn in every immediate-mode GUI pass at the main camera's projection of
// the object's position plus a pixel offset. The text is the object's name,
// the shared separator and a state that other scripts set (the walk
// animation driver sets each clip it starts).
//
// No visibility test: an object behind the camera is labelled too. Without
// a main camera the pass raises NullReferenceException (logged, the frame
// goes on). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

namespace Game
{
using namespace Aotrun;

class WorldAnchoredLabel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(WorldAnchoredLabel, KeltoEngine::ScriptBehaviour)

    // Pixels added to the projected point; (-32, 64) by default.
    KELTO_FIELD(public, KeltoEngine::Vector2, pixelOffset);
    // GUI pixels, origin top left; 200 x 30 from start, only its corner moves.
    KELTO_FIELD(public, KeltoEngine::Rect, labelRect);
    // The projected point plus the offset, screen pixels (origin lower left).
    KELTO_FIELD(public, KeltoEngine::Vector2, screenPosition);
    KELTO_FIELD(public, Ref<System::String>, labelText);

    void ctor();
    void Start();
    // labelText = own name + separator + text.
    KELTO_METHOD(public, void, SetText, (Ref<System::String> text));
    KELTO_METHOD(public, void, DrawLabel, ());

private:
    void OnGUI();
};
} // namespace Game
