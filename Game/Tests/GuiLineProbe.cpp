#include "Game/Tests/GuiLineProbe.h"

#include "Game/Menus/GuiLine.h"

#include "ScriptingApi/IMGUI/GUI.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Color;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

void GuiLinePainter::OnGUI()
{
    // Angle 0, 180 and -90, each 4 pixels wide.
    GuiLine::DrawLine(Vector2(20, 20), Vector2(140, 20), Color(1, 0, 0, 1), 4.0f);
    GuiLine::DrawLine(Vector2(140, 40), Vector2(20, 40), Color(0, 1, 0, 1), 4.0f);
    GuiLine::DrawLine(Vector2(170, 140), Vector2(170, 20), Color(0, 0, 1, 1), 4.0f);
    // A rect's diagonal and a steep slope, 2 pixels wide.
    GuiLine::DrawLine(Rect(20, 60, 120, 60), Color(1, 1, 0, 1), 2.0f);
    GuiLine::DrawLine(Vector2(200, 140), Vector2(230, 20), Color(1, 0, 1, 1), 2.0f);
    // The defaults: the content colour, 1 pixel.
    KeltoEngine::GUI::set_contentColor(Color(0, 1, 1, 1));
    GuiLine::DrawLine(Vector2(20, 140), Vector2(140, 140));
    // Nothing for no length.
    GuiLine::DrawLine(Vector2(80, 100), Vector2(80, 100), Color(1, 1, 1, 1), 8.0f);
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::GuiLinePainter, "Assembly-CSharp", "Game.Tests", "GuiLinePainter") {}
