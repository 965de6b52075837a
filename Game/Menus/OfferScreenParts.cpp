/*
 * These are shared steps for menu screens that show a currency balance: free functions without
 * state of their own, working on GameState's static fields and on the objects passed in.
 * ReturnSceneFrom cuts the scene to go back to out of the previous scene's name, and TargetOf
 * turns that into one that can be used. IsTitleScene then decides between LoadTitleNow and FadeTo.
 * StartVideoOffer has to run before PayVideoReward, which passes no texts and relies on those
 * already given.
 */
#include "Game/Menus/OfferScreenParts.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game::OfferScreenParts
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using System::String;

Ref<String> ReturnSceneFrom(const Ref<String>& previous, const Ref<String>& current)
{
    // A name that begins with the separator gives an empty first piece, which TargetOf later turns
    // into the title scene.
    if (previous && previous->get_Length() > 0)
        return previous->Split(kSceneSeparator)[0];
    if (Debug::get_isDebugBuild())
        Debug::LogError("Menu screen: no previous scene to return to"_s);
    return current;
}

void ChangeBalance(const Ref<KeltoEngine::GUIText>& text, int32_t amount)
{
    ShopItemButton::ChangeCurrency(amount);
    // Read back after the change, so the label shows what GameState holds and not a sum made here.
    const int32_t balance = GameState::GetCurrency();
    text->set_text(""_s + balance);
    text->get_material()->set_color(balance != 0 ? Color(1, 1, 1, 1) : Color(1, 0, 0, 1));
    GameState::SyncSection(kCurrencySection, true);
}

void PlayOnSource(const Ref<SoundPlayer>& player, Ref<KeltoEngine::AudioSource>& source, int32_t index)
{
    if (!player)
        return;
    // source is the caller's own field, passed by reference, so the source made by the first Play
    // is still there for the next call.
    if (!source)
        source = player->Play(index);
    else
        player->PlayOn(source, index);
}

Ref<String> TargetOf(const Ref<String>& scene)
{
    // The base scene is what previousSceneName holds before any faded scene
    // change: going back into it would start the game over beside its kept
    // objects, so it counts as no return scene known.
    if (scene && scene->get_Length() > 0 && !(scene == String::New(kBaseSceneName)))
        return scene;
    return String::New(kHomeSceneName);
}

bool IsTitleScene(const Ref<String>& scene) { return scene == String::New(kHomeSceneName); }

void LoadTitleNow() { KeltoEngine::Application::LoadLevel(FadePanel::ResolveSceneName(String::New(kHomeSceneName))); }

void FadeTo(const Ref<String>& scene) { GameState::Statics().instance->fadePanel->LoadSceneDelayed(scene, kLeaveFade); }

void StartVideoOffer(const Ref<VideoAdOffer>& offer)
{
    const GameState::StaticFields& s = GameState::Statics();
    offer->set_enabled(true);
    offer->InitAds(s.videoAdPlacement);
    Ref<TextList> texts = New<TextList>();
    // The order counts: the text for an unfinished video is at index 0, the one for a finished
    // video at index 1.
    texts->Add(GameData::GetText(kNotWatchedTextId));
    texts->Add(GameData::GetText(kWatchedTextId));
    offer->ShowOffer(s.videoOffersLeft, texts);
}

void PayVideoReward(const Ref<VideoAdOffer>& offer)
{
    // The reward is added and flushed before the count changes; with 3 views left the offer then
    // shows 2.
    GameState::AddCurrency(offer->GetRewardAmount());
    GameState::FlushSaveStore();
    GameState::StaticFields& s = GameState::Statics();
    s.videoOffersLeft = s.videoOffersLeft - 1;
    offer->ShowOffer(s.videoOffersLeft, nullptr);
}
} // namespace Game::OfferScreenParts
