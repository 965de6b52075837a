/*
 * Sets up a rewarded video offer once, then watches it and logs what it sees. Start stores the
 * offer and the button that Update and OnResult use, so it has to run first. Update polls the
 * offer's state each frame, while results arrive through an event subscribed from Start to
 * OnDestroy.
 */
#include "Game/Tests/AdProbes.h"

#include "Game/SceneUtilities/Ads/VideoAdEvents.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Debug;

void OfferProbe::Start()
{
    offer = GetComponent<Game::VideoAdOffer>();
    offer->set_enabled(true);
    offer->InitAds("kelto-test-game"_s);
    Ref<Game::TextList> texts = New<Game::TextList>();
    texts->Add("No reward"_s);
    texts->Add("You got {amount} coins!"_s);
    offer->ShowOffer(3, texts);
    Game::VideoAdEvents::AddResultHandler(System::Action<int32_t>::From<&OfferProbe::OnResult>(this));
    videoButton = New<Game::TouchButton>(videoButtonTexture);
}

void OfferProbe::OnDestroy()
{
    // Built from the same method and object as in Start, so that it names the handler added there.
    Game::VideoAdEvents::RemoveResultHandler(System::Action<int32_t>::From<&OfferProbe::OnResult>(this));
}

void OfferProbe::Update()
{
    // Counted before the checks, so the first Update logs as frame 1.
    ++frame;
    if (!readySeen && offer->readyIndicator->get_activeSelf())
    {
        readySeen = true;
        Debug::Log("OfferProbe: ready indicator shown in frame "_s + frame);
    }
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // The tap is tested only while the button is held, as && stops at the first false.
    if (GuiUtil::IsButtonHeld(videoButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(videoButton, palette.tint3, palette.tint1))
    {
        Debug::Log("OfferProbe: video asked in frame "_s + frame);
        offer->ShowVideo();
    }
    if (!panelSeen && offer->rewardPanel->get_activeSelf())
    {
        panelSeen = true;
        Debug::Log("OfferProbe: reward panel shown in frame "_s + frame + ": "_s + offer->rewardText->get_text());
    }
}

void OfferProbe::OnResult(int32_t result)
{
    Debug::Log("OfferProbe: result "_s + result + " in frame "_s + frame + ", panel shown "_s +
               offer->rewardPanel->get_activeSelf());
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::OfferProbe, "Assembly-CSharp", "Game.Tests", "OfferProbe") {}
