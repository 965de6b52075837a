/*
 * Start keeps the object's GUI element as targetElement and lets SetupFromElement store its place
 * in drawRect and rotationCentre; OnGUI then paints from those stored values. ApplyRotation has to
 * come before DrawElement in the same GUI call, since the turn affects only what is drawn after
 * it. isTexture must be right before Start runs, because it decides which component is fetched,
 * how the rect is converted and how the element is drawn.
 */
#include "Game/Menus/Shop/RotatedGuiElement.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUI;
using KeltoEngine::GUIElement;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

void RotatedGuiElement::cctor() { Statics().restoreColour = Color(1, 1, 1, 1); }

void RotatedGuiElement::ctor()
{
    tiltAngle = 10;
    orbitAngle = 5;
    isTexture = true;
}

// The drawing here uses explicit rects, so it needs no layout pass; automatic layout calls added
// to OnGUI would not work.
void RotatedGuiElement::Awake() { set_useGUILayout(false); }

void RotatedGuiElement::Start()
{
    if (isTexture)
        targetElement = GetComponent<GUITexture>();
    else
        targetElement = GetComponent<GUIText>();
    // A missing element is tolerated: targetElement stays null, and both SetupFromElement and
    // DrawElement return early on null.
    if (targetElement)
        targetElement->set_enabled(false);
    else if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::LogError("RotatedGuiElement: no GUI element of its kind on "_s + get_gameObject()->get_name());
    Ref<KeltoEngine::Transform> parent = get_transform()->get_parent();
    // Mode 0 never reads parentPivot, so the lookup is skipped there. For mode 2 this has to
    // precede SetupFromElement, which swings the rect about parentPivot.
    if (pivotMode != 0 && useParentPivot && parent)
    {
        Ref<GUITexture> parentTexture = parent->get_gameObject()->GetComponent<GUITexture>();
        if (parentTexture)
            parentPivot = GetRectCentre(true, parentTexture->get_pixelInset());
    }
    SetupFromElement(pivotMode, targetElement);
}

void RotatedGuiElement::Update() {}

Vector2 RotatedGuiElement::GetRectCentre(bool flipY, Rect r)
{
    Vector2 centre(r.get_x() + r.get_width() / 2, r.get_y() + r.get_height() / 2);
    // On a screen 320 high, a rect at y 40 that is 80 high has its centre at 80, which flips to
    // 240.
    if (flipY)
        centre.y = static_cast<float>(KeltoEngine::Screen::get_height()) - centre.y;
    return centre;
}

// Only the centre is swung; the rect stays upright until ApplyRotation tilts it. GUI y grows
// downward, so a positive angle turns clockwise on screen: with the pivot at (100, 100), a centre
// at (150, 100) turned by 90 moves to (100, 150).
Rect RotatedGuiElement::OrbitRect(Rect screenRect, Vector2 pivot, float angle)
{
    const Rect g = ToGuiRect(screenRect);
    const Vector2 d = GetRectCentre(false, g) - pivot;
    const Vector3 turned = KeltoEngine::Quaternion::AngleAxis(angle, Vector3::get_forward()) * Vector3(d.x, d.y, 0);
    const Vector2 centre(pivot.x + turned.x, pivot.y + turned.y);
    return Rect(centre.x - g.get_width() / 2, centre.y - g.get_height() / 2, g.get_width(), g.get_height());
}

Rect RotatedGuiElement::ToGuiRect(Rect screenRect)
{
    const float height = static_cast<float>(KeltoEngine::Screen::get_height());
    const Rect& r = screenRect;
    if (isTexture)
        return Rect(r.get_x(), height - r.get_height() - r.get_y(), r.get_width(), r.get_height());
    // On a screen 320 high, the screen rect (10, 20, 100, 30) becomes (10, 270, 100, 30) for a
    // texture and (8, 268, 104, 34) for a text. The margin is even on both sides, so the centre
    // and the pivot taken from it stay the same.
    return Rect(r.get_x() - 2, height - r.get_height() - r.get_y() - 2, r.get_width() + 4, r.get_height() + 4);
}

void RotatedGuiElement::SetupFromElement(int32_t mode, Ref<GUIElement> e)
{
    if (mode < 0 || mode > 2 || !e)
        return;
    const Rect s = e->GetScreenRect();
    drawRect = mode == 2 ? OrbitRect(s, parentPivot, orbitAngle) : ToGuiRect(s);
    // In mode 2 drawRect has already been swung, so this is the centre after the swing. Mode 1
    // turns about parentPivot and leaves rotationCentre as it was.
    if (mode != 1)
        rotationCentre = GetRectCentre(false, drawRect);
}

Vector2 RotatedGuiElement::ApplyRotation(int32_t mode)
{
    Vector2 pivot;
    // Mode 0 uses the stored centre, so a subclass can turn several rects about one shared point;
    // mode 2 works its pivot out from the current drawRect at each call.
    if (mode == 0)
        pivot = rotationCentre;
    else if (mode == 1)
        pivot = parentPivot;
    else if (mode == 2)
        pivot = GetRectCentre(false, drawRect);
    else
        return Vector2(0, 0);
    KeltoEngine::GUIUtility::RotateAroundPivot(tiltAngle, pivot);
    return pivot;
}

void RotatedGuiElement::DrawElement()
{
    if (!targetElement)
        return;
    if (isTexture)
    {
        Ref<GUITexture> texture = As<GUITexture>(targetElement);
        // The aspect passed in is the rect's own, 4 for a rect of 200 by 50, so FitInside fills
        // the rect without bars whatever the picture's proportions.
        if (texture && texture->get_texture())
            GUI::DrawTexture(drawRect, texture->get_texture(), KeltoEngine::ScaleMode::FitInside, true,
                             drawRect.get_width() / drawRect.get_height());
        return;
    }
    Ref<GUIText> text = As<GUIText>(targetElement);
    if (!text)
        return;
    GUI::get_skin()->set_font(text->get_font());
    if (text->get_material())
        GUI::set_contentColor(text->get_material()->get_color());
    GUI::Label(drawRect, text->get_text());
    // The content colour is shared GUI state, so without this reset later labels would take on
    // this text's colour.
    GUI::set_contentColor(Statics().restoreColour);
}

bool RotatedGuiElement::IsFirstRepaintThisFrame()
{
    const int32_t frame = KeltoEngine::Time::get_frameCount();
    if (frame == lastDrawFrame)
        return false;
    // The frame is recorded only after this test; otherwise a layout or input event early in the
    // frame would use up its one drawing.
    if (KeltoEngine::Event::get_current()->get_type() != static_cast<int32_t>(KeltoEngine::EventType::Repaint))
        return false;
    lastDrawFrame = frame;
    return true;
}

void RotatedGuiElement::OnGUI()
{
    if (GameState::Statics().sceneLoading)
        return;
    if (IsFirstRepaintThisFrame())
    {
        ApplyRotation(pivotMode);
        DrawElement();
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RotatedGuiElement, "Assembly-CSharp", "Game", "RotatedGuiElement") {}
