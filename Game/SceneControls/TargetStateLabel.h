#pragma once
// Game.TargetStateLabel: keeps the GUI text on its own object at the screen
// point of a target and shows the target's name, the shared separator and a
// state word (the shared initial word from start). The GUI-text cousin of
// WorldAnchoredLabel.
//
// The screen resolution is read once at start; on the editor platform (7)
// the label divides by a fixed 800 x 640 instead. Start needs the text
// element, and the target when viewCamera is set (else it raises
// NullReferenceException). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"

namespace KeltoEngine
{
class Camera;
class GameObject;
class GUIText;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class TargetStateLabel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TargetStateLabel, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, target);
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, viewCamera);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, textElement);
    KELTO_FIELD(public, Ref<System::String>, targetName);
    // Pixels; z is the depth.
    KELTO_FIELD(public, KeltoEngine::Vector3, screenPoint);
    KELTO_FIELD(public, KeltoEngine::Resolution, screenResolution);

    void ctor();
    void Start();
    KELTO_METHOD(public, void, FollowTarget, ());
    // Shows targetName + separator + state when the text element is there
    // and enabled; else logs and leaves the text.
    KELTO_METHOD(public_virtual, void, SetText, (Ref<System::String> state));
    KELTO_METHOD(public, void, DisableLabel, ());

private:
    void Update();
};
} // namespace Game
