/*
 * Splits the screen into two side-by-side layout areas and lets subclasses fill them through the
 * column methods, using Button and Label for the content.
 */
#include "Game/Plugins/DeveloperScreen.h"

#include "ScriptingApi/IMGUI/GUILayout.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void DeveloperScreen::DrawGui()
{
    const float width = static_cast<float>(KeltoEngine::Screen::get_width());
    const float height = static_cast<float>(KeltoEngine::Screen::get_height());
    // Each area is closed before the next begins, so the columns lay out independently. A 1024x768
    // screen gives the left one x 0 to 512 and the right one 512 to 1024.
    KeltoEngine::GUILayout::BeginArea(KeltoEngine::Rect(0, 0, width / 2, height));
    DrawLeftColumn();
    KeltoEngine::GUILayout::EndArea();
    KeltoEngine::GUILayout::BeginArea(KeltoEngine::Rect(width / 2, 0, width / 2, height));
    DrawRightColumn();
    KeltoEngine::GUILayout::EndArea();
}

void DeveloperScreen::DrawLeftColumn() {}
void DeveloperScreen::DrawRightColumn() {}

bool DeveloperScreen::Button(Ref<System::String> text) { return KeltoEngine::GUILayout::Button(text, nullptr); }

void DeveloperScreen::Label(Ref<System::String> text) { KeltoEngine::GUILayout::Label(text, nullptr); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::DeveloperScreen, "Assembly-CSharp-firstpass", "Game", "DeveloperScreen") {}
