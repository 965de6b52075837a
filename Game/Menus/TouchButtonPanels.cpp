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

Ref<Array<TouchButton>> ButtonsOver(Ref<Array<KeltoEngine::GUITexture>> textures)
{
    Ref<Array<TouchButton>> buttons = Array<TouchButton>::New(textures->Length());
    for (int32_t i = 0; i < textures->Length(); ++i)
        buttons[i] = New<TouchButton>(textures[i]);
    return buttons;
}
} // namespace

void TouchButtonPanelC::ctor()
{
    buttonTextures = Array<KeltoEngine::GUITexture>::New(3);
    outsideFingerId = -1;
}

void TouchButtonPanelC::Awake()
{
    buttons = ButtonsOver(buttonTextures);
    panelRect = panelTexture->get_pixelInset();
}

void TouchButtonPanelC::Start() {}

void TouchButtonPanelC::SetOwner(Ref<KeltoEngine::GameObject> ownerObject) { owner = ownerObject->GetComponent<TitleMenu>(); }

void TouchButtonPanelC::SetVisible(bool show)
{
    get_gameObject()->SetActiveRecursively(show);
    if (show)
        owner->AuthenticatePlayer();
}

void TouchButtonPanelC::ResetOutsideTouch()
{
    outsideFingerId = -1;
    outsideTouch = false;
}

void TouchButtonPanelC::Update()
{
    const int32_t action = PopupPanel::Step(buttons, panelRect, outsideTouch, outsideFingerId);
    if (action == PopupPanel::kOutsideRelease)
    {
        owner->PlaySound(kCloseSound);
        Hide();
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

void TouchButtonPanelC::Hide()
{
    SetVisible(false);
    owner->SetPanelOpen(false);
}

void TouchButtonPanelB::ctor()
{
    buttonTextures = Array<KeltoEngine::GUITexture>::New(1);
    outsideFingerId = -1;
}

void TouchButtonPanelB::Awake() { buttons = ButtonsOver(buttonTextures); }

void TouchButtonPanelB::Start()
{
    panelRect = panelTexture->get_pixelInset();
    LogInDevelopment("TouchButtonPanelB: panel "_s + panelRect.ToString());
}

void TouchButtonPanelB::PlaySound(int32_t index) { owner->PlaySound(index); }

void TouchButtonPanelB::SetOwner(Ref<KeltoEngine::GameObject> ownerObject) { owner = ownerObject->GetComponent<TitleMenu>(); }

void TouchButtonPanelB::SetVisible(bool show) { get_gameObject()->SetActiveRecursively(show); }

void TouchButtonPanelB::ResetOutsideTouch()
{
    outsideFingerId = -1;
    outsideTouch = false;
}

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

void TouchButtonPanelB::Hide()
{
    SetVisible(false);
    owner->SetPanelOpen(false);
}

void TouchButtonPanelB::Close()
{
    PlaySound(kCloseSound);
    Hide();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TouchButtonPanelC, "Assembly-CSharp", "Game", "TouchButtonPanelC") {}
KELTO_REGISTER_CLASS(Game::TouchButtonPanelA, "Assembly-CSharp", "Game", "TouchButtonPanelA") {}
KELTO_REGISTER_CLASS(Game::TouchButtonPanelB, "Assembly-CSharp", "Game", "TouchButtonPanelB") {}
