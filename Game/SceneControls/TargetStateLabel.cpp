/*
 * Projects a target's world position to the screen every frame and writes it, scaled to fractions
 * of the screen, into the label's own transform. Start gathers what this needs: the text element,
 * the target's name and the resolution. SetText can be called at any later time to change the
 * state word without touching the position.
 */
#include "Game/SceneControls/TargetStateLabel.h"

#include "Game/SceneControls/SceneControlsLiterals.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

namespace
{
constexpr int32_t kEditorPlatform = 7;
} // namespace

void TargetStateLabel::ctor() { targetName = ""_s; }

void TargetStateLabel::Start()
{
    textElement = GetComponent<GUIText>();
    Debug::Log("Label text enabled: "_s + textElement->get_enabled());
    if (target)
    {
        targetName = target->get_name();
        Debug::Log("Label target at "_s + target->get_transform()->get_position());
    }
    // Comes after targetName is read, because SetText builds the line from it.
    SetText(SceneLiterals::InitialState());
    if (viewCamera)
        screenPoint = viewCamera->WorldToScreenPoint(target->get_transform()->get_position());
    Debug::Log(""_s + screenPoint.x + ", "_s + screenPoint.y);
    screenResolution = Screen::get_currentResolution();
    Debug::Log(""_s + screenResolution.get_width() + " x "_s + screenResolution.get_height());
}

void TargetStateLabel::Update() { FollowTarget(); }

void TargetStateLabel::FollowTarget()
{
    // Without a camera or a target the label stays where it last was.
    if (!viewCamera || !target)
        return;
    screenPoint = viewCamera->WorldToScreenPoint(target->get_transform()->get_position());
    const bool editor = Application::get_platform() == kEditorPlatform;
    // GUI text is placed in fractions of the screen, not pixels: on a 1136 x 640 screen the point
    // (568, 320) becomes (0.5, 0.5). In the editor (400, 320) gives the same.
    const float divisorX = editor ? 800.0f : static_cast<float>(screenResolution.get_width());
    const float divisorY = editor ? 640.0f : static_cast<float>(screenResolution.get_height());
    Ref<Transform> own = get_transform();
    // Only x and y are replaced; z keeps the value it has in the transform.
    Vector3 position = own->get_position();
    position.x = screenPoint.x / divisorX;
    own->set_position(position);
    position = own->get_position();
    position.y = screenPoint.y / divisorY;
    own->set_position(position);
}

void TargetStateLabel::SetText(Ref<System::String> state)
{
    if (textElement && textElement->get_enabled())
        textElement->set_text(targetName + SceneLiterals::StateSeparator() + state);
    else
        Debug::Log("Label has no text to show the state on"_s);
}

// Stops the following only. SetText looks at the text element's enabled state, not at this
// script's, so it still changes the text.
void TargetStateLabel::DisableLabel() { set_enabled(false); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::TargetStateLabel, "Assembly-CSharp", "Game", "TargetStateLabel") {}
