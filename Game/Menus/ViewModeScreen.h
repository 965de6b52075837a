#pragma once
// Game.ViewModeScreen: a scene's view-mode controls on screen GUI elements.
// An enter button switches the main camera to orthographic, shows the two
// view-mode objects, hides itself and shows the orthographic status text; a
// leave button undoes that (and the tilt). Spawn button i clones prefab i
// under the pointer (its own height and rotation), at most one every 0.5 s;
// a tilt button toggles the model's tilt of 60 degrees about x and -45 about
// y; a turn button turns it 90 degrees about y. At most one button acts in a
// frame, in that order.
//
// The set-up (perspective, both objects hidden, the status text kept) runs
// on awake, so the camera scene's sequencer, which disables this behaviour
// and calls HandleButtons itself, finds it done. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class ViewModeScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ViewModeScreen, KeltoEngine::ScriptBehaviour)

    // Element i of spawnPrefabs belongs to element i of spawnButtons.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIElement>>, spawnButtons);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Transform>>, spawnPrefabs);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, tiltButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, leaveButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, enterButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, turnButton);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, model);
    // From the start of a spawn until its pause has run out.
    KELTO_FIELD(public, bool, spawnBusy);
    KELTO_FIELD(public, bool, tilted);
    // Found by name at set-up; either may be missing. Shown only in the
    // orthographic mode.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, viewObjectA);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, viewObjectB);
    // Found by name at set-up; required.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, statusObject);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, statusText);
    KELTO_FIELD(public, Ref<System::String>, savedStatusText);

    // The objects set-up looks for, and the orthographic mode's status text.
    static constexpr const char* kViewObjectAName = "View Grid";
    static constexpr const char* kViewObjectBName = "View Marker";
    static constexpr const char* kStatusObjectName = "Status Text";
    static constexpr const char* kOrthographicText = "Top view: drag an object to move it";
    static constexpr float kSpawnPause = 0.5f;

    void Awake();
    KELTO_METHOD(public, void, HandleButtons, ());
    // The spawn of prefab index under the pointer; hand it to StartCoroutine.
    KELTO_METHOD(public_virtual, Enumerator, SpawnUnderPointer, (int32_t index));
    // The main camera's projection; its lens zoom takes the new limits.
    KELTO_METHOD(public_virtual, void, SetOrthographic, (bool value));

private:
    void Update();
    void EnterOrthographic();
    void LeaveOrthographic();
    // The model's tilt to match `tilted`, in two turns.
    void ApplyTilt();
    void Turn();
};
} // namespace Game
