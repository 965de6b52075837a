/*
 * Shows a balance and waits for the back button. Awake settles which scene to return to, Start
 * wraps the button's texture and finds the sound player, and Update polls the button and calls
 * Close on a tap.
 */
#include "Game/Menus/BalanceScreen.h"

#include "Game/Menus/OfferScreenParts.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using System::String;
namespace Parts = OfferScreenParts;

void BalanceScreen::Awake()
{
    returnSceneName = Parts::ReturnSceneFrom(GameState::Statics().previousSceneName, returnSceneName);
}

void BalanceScreen::Start()
{
    backButton = New<TouchButton>(backButtonTexture);
    AddToBalance(0);
    soundPlayer = As<SoundPlayer>(GetComponent(String::New(Parts::kSoundPlayerTypeName)));
}

void BalanceScreen::PlaySound(int32_t soundIndex) { Parts::PlayOnSource(soundPlayer, soundSource, soundIndex); }

void BalanceScreen::Update()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // The tap is tested only in frames where the button counts as held, and Close needs both.
    if (GuiUtil::IsButtonHeld(backButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(backButton, palette.tint3, palette.tint1))
        Close();
}

void BalanceScreen::Close()
{
    // Requested before the scene change, since the title scene is loaded at once.
    PlaySound(kLeaveSound);
    const Ref<String> target = Parts::TargetOf(returnSceneName);
    if (Parts::IsTitleScene(target))
        Parts::LoadTitleNow();
    else
        Parts::FadeTo(target);
}

void BalanceScreen::AddToBalance(int32_t amount) { Parts::ChangeBalance(balanceText, amount); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BalanceScreen, "Assembly-CSharp", "Game", "BalanceScreen") {}
