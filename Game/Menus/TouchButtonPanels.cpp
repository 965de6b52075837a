/*
 * Drives the title menu's pop-up panels from touch input. Awake wraps the button textures in
 * TouchButtons, and Update hands these, the panel rectangle and the outside-touch fields to
 * PopupPanel::Step, then acts on the returned action. Closing goes through Hide, which deactivates
 * the objects and tells the owner. The owner is used without a null check, so SetOwner has to come
 * first.
 */
#include "Game/Menus/TouchButtonPanels.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Menus/PopupPanelTouch.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
constexpr int32_t kOpenSound = 0;
constexpr int32_t kCloseSound = 1;

} // namespace

void TouchButtonPanel::BuildButtons()
{
    // buttons[i] wraps buttonTextures[i], so the order of the textures decides which action number
    // a button has in Update.
    buttons = Array<TouchButton>::New(buttonTextures->Length());
    for (int32_t i = 0; i < buttonTextures->Length(); ++i)
        buttons[i] = New<TouchButton>(buttonTextures[i]);
}

void TouchButtonPanel::SetOwner(Ref<KeltoEngine::GameObject> ownerObject) { owner = ownerObject->GetComponent<TitleMenu>(); }

void TouchButtonPanel::SetVisible(bool show) { get_gameObject()->SetActiveRecursively(show); }

// Forgets the finished outside touch. The fields outlive a closing, so without this the next
// showing would start with the old touch still recorded.
void TouchButtonPanel::ResetOutsideTouch()
{
    outsideFingerId = -1;
    outsideTouch = false;
}

void TouchButtonPanel::Hide()
{
    SetVisible(false);
    owner->SetPanelOpen(false);
}

void TouchButtonPanelC::ctor()
{
    buttonTextures = Array<KeltoEngine::GUITexture>::New(3);
    outsideFingerId = -1;
}

void TouchButtonPanelC::Awake()
{
    BuildButtons();
    panelRect = panelTexture->get_pixelInset();
}

void TouchButtonPanelC::Start() {}

// Hide reaches this override too, through the virtual call; with show false it does no more than
// the base.
void TouchButtonPanelC::SetVisible(bool show)
{
    TouchButtonPanel::SetVisible(show);
    if (show)
        owner->AuthenticatePlayer();
}

void TouchButtonPanelC::Update()
{
    const int32_t action = PopupPanel::Step(buttons, panelRect, outsideTouch, outsideFingerId);
    if (action == PopupPanel::kOutsideRelease)
    {
        owner->PlaySound(kCloseSound);
        Hide();
        // Hide has already deactivated this object, but the running Update still goes on to this
        // line.
        ResetOutsideTouch();
    }
    else if (action == 0)
    {
        owner->PlaySound(kCloseSound);
        Hide();
    }
    else if (action == 1)
    {
        owner->PlaySound(kOpenSound);
        owner->ShowLeaderboard();
    }
    else if (action == 2)
    {
        owner->PlaySound(kOpenSound);
        owner->ShowAchievements();
    }
}

void TouchButtonPanelB::ctor()
{
    buttonTextures = Array<KeltoEngine::GUITexture>::New(1);
    outsideFingerId = -1;
}

void TouchButtonPanelB::Awake() { BuildButtons(); }

void TouchButtonPanelB::Start()
{
    panelRect = panelTexture->get_pixelInset();
    LogInDevelopment("TouchButtonPanelB: panel "_s + panelRect.ToString());
}

void TouchButtonPanelB::PlaySound(int32_t index) { owner->PlaySound(index); }


void TouchButtonPanelB::Update()
{
    const int32_t action = PopupPanel::Step(buttons, panelRect, outsideTouch, outsideFingerId);
    if (action == PopupPanel::kOutsideRelease)
    {
        Close();
        ResetOutsideTouch();
    }
    else if (action == 0)
        Close();
}

void TouchButtonPanelB::Close()
{
    PlaySound(kCloseSound);
    Hide();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TouchButtonPanel, "Assembly-CSharp", "Game", "TouchButtonPanel") {}
KELTO_REGISTER_CLASS(Game::TouchButtonPanelC, "Assembly-CSharp", "Game", "TouchButtonPanelC") {}
KELTO_REGISTER_CLASS(Game::TouchButtonPanelA, "Assembly-CSharp", "Game", "TouchButtonPanelA") {}
KELTO_REGISTER_CLASS(Game::TouchButtonPanelB, "Assembly-CSharp", "Game", "TouchButtonPanelB") {}
