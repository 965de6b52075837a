#pragma once
// What the offer screen and the balance screen do alike: the return scene
// cut from the scene they were opened from, the balance label, the screen
// sound on one kept source, and leaving (the title scene at once, any other
// through the fade). Main thread only.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AudioSource;
class GUIText;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class SoundPlayer;
class VideoAdOffer;

namespace OfferScreenParts
{
// The scene menus go back to when nothing else is known.
inline constexpr const char kHomeSceneName[] = "Title";
// The tutorial dialog scene, reached through the dialog flag.
inline constexpr const char kDialogSceneName[] = "Dialog";
// The previous scene's name is cut at its first one ("Chapter1_Tablet"
// returns to "Chapter1").
inline constexpr char16_t kSceneSeparator = u'_';
// Looked up on the screen's own object by this type name.
inline constexpr const char kSoundPlayerTypeName[] = "SoundPlayer";
// Seconds of the fade to any scene but the title.
inline constexpr float kLeaveFade = 0.5f;
inline constexpr int32_t kCurrencySection = 4;
// Texts of the video offer's completion panel.
inline constexpr int32_t kNotWatchedTextId = 1, kWatchedTextId = 2;

// The first piece of previous split at the separator; current unchanged
// (a development build logs an error) when previous is null or empty.
Ref<System::String> ReturnSceneFrom(const Ref<System::String>& previous, const Ref<System::String>& current);
// ShopItemButton::ChangeCurrency(amount), the balance written into text
// (white, red when 0) and the currency section handed to the save store.
void ChangeBalance(const Ref<KeltoEngine::GUIText>& text, int32_t amount);
// Nothing without a player; the first clip's source is kept in source (a
// destroyed one counts as none) and later clips replay on it.
void PlayOnSource(const Ref<SoundPlayer>& player, Ref<KeltoEngine::AudioSource>& source, int32_t index);
// The return scene to use: scene, or the title scene when none is known (also
// for the base scene, which only starts the game).
Ref<System::String> TargetOf(const Ref<System::String>& scene);
bool IsTitleScene(const Ref<System::String>& scene);
// The title scene at once (its resolved name, previousSceneName kept).
void LoadTitleNow();
// Through the game state's fade panel, kLeaveFade seconds.
void FadeTo(const Ref<System::String>& scene);

// The rewarded videos of a screen, while video offers are enabled: the
// offer enabled, its service started with the game state's placement, the
// views left shown with the completion panel's two texts.
void StartVideoOffer(const Ref<VideoAdOffer>& offer);
// A video watched to the end: the reward added and written at once, one
// view used up and the new count shown (the texts kept).
void PayVideoReward(const Ref<VideoAdOffer>& offer);
} // namespace OfferScreenParts
} // namespace Game
