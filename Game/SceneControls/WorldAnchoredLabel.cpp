/*
 * Computes the label's place anew in every GUI pass from the main camera, and draws a text that
 * changes only when SetText is called. Start sets the rectangle's size and the first state text;
 * after that DrawLabel moves just the corner.
 */
#include "Game/SceneControls/WorldAnchoredLabel.h"

#include "Game/SceneControls/SceneControlsLiterals.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void WorldAnchoredLabel::ctor()
{
    pixelOffset = Vector2(-32, 64);
    labelText = ""_s;
}

void WorldAnchoredLabel::Start()
{
    labelRect = Rect(0, 0, 200, 30);
    screenPosition = Vector2(0, 0);
    SetText(SceneLiterals::InitialState());
}

void WorldAnchoredLabel::SetText(Ref<System::String> text)
{
    // The name is read at each call, so a renamed object shows its new name after the next
    // SetText.
    labelText = get_gameObject()->get_name() + SceneLiterals::StateSeparator() + text;
}

void WorldAnchoredLabel::OnGUI() { DrawLabel(); }

void WorldAnchoredLabel::DrawLabel()
{
    Ref<Camera> camera = Camera::get_main();
    const Vector3 projected = camera->WorldToScreenPoint(get_transform()->get_position());
    // With the default offset, a point projected to (500, 300) becomes (468, 364); under a camera
    // 640 pixels high the label's top is then |364 - 640| = 276.
    screenPosition = Vector2(projected.x, projected.y) + pixelOffset;
    labelRect.set_x(screenPosition.x);
    // The GUI counts from the top.
    labelRect.set_y(Mathf::Abs(screenPosition.y - camera->get_pixelHeight()));
    GUI::Label(labelRect, labelText);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::WorldAnchoredLabel, "Assembly-CSharp", "Game", "WorldAnchoredLabel") {}
