#include "Game/Menus/GuiLine.h"

#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUI;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

namespace
{
// Degrees from the right vector to B - A, negative when B lies higher on
// the screen than A (the zero vector gives 90).
float AngleOf(Vector2 pointA, Vector2 pointB)
{
    const Vector2 d = pointB - pointA;
    float angle = KeltoEngine::Vector3::Angle(KeltoEngine::Vector3(d.x, d.y, 0), KeltoEngine::Vector3(1, 0, 0));
    if (pointB.y < pointA.y)
        angle = -angle;
    return angle;
}
} // namespace

void GuiLine::DrawLine(Rect rect) { DrawLine(rect, GUI::get_contentColor(), 1.0f); }
void GuiLine::DrawLine(Rect rect, Color color) { DrawLine(rect, color, 1.0f); }
void GuiLine::DrawLine(Rect rect, float width) { DrawLine(rect, GUI::get_contentColor(), width); }

void GuiLine::DrawLine(Rect rect, Color color, float width)
{
    DrawLine(Vector2(rect.get_x(), rect.get_y()), Vector2(rect.get_x() + rect.get_width(), rect.get_y() + rect.get_height()),
             color, width);
}

void GuiLine::DrawLine(Vector2 pointA, Vector2 pointB) { DrawLine(pointA, pointB, GUI::get_contentColor(), 1.0f); }
void GuiLine::DrawLine(Vector2 pointA, Vector2 pointB, Color color) { DrawLine(pointA, pointB, color, 1.0f); }
void GuiLine::DrawLine(Vector2 pointA, Vector2 pointB, float width)
{
    DrawLine(pointA, pointB, GUI::get_contentColor(), width);
}

void GuiLine::DrawLine(Vector2 pointA, Vector2 pointB, Color color, float width)
{
    using KeltoEngine::GUIUtility;
    const KeltoEngine::Matrix4x4 matrix = GUI::get_matrix();
    StaticFields& s = Statics();
    if (!s.lineTexture)
    {
        s.lineTexture = New<KeltoEngine::Texture2D>(1, 1);
        s.lineTexture->SetPixel(0, 0, Color::get_white());
        s.lineTexture->Apply();
    }
    const Color savedColor = GUI::get_color();
    GUI::set_color(color);
    const float angle = AngleOf(pointA, pointB);
    const float length = (pointB - pointA).get_magnitude();
    // A line of no length or no width shows nothing; its scale would make a
    // matrix the GUI refuses (with an error), leaving a 1 x 1 dot at A.
    if (length != 0 && width != 0)
    {
        GUIUtility::ScaleAroundPivot(Vector2(length, width), Vector2(pointA.x, pointA.y + 0.5f));
        GUIUtility::RotateAroundPivot(angle, pointA);
        GUI::DrawTexture(Rect(pointA.x, pointA.y, 1, 1), s.lineTexture);
    }
    GUI::set_matrix(matrix);
    GUI::set_color(savedColor);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GuiLine, "Assembly-CSharp", "Game", "GuiLine") {}
