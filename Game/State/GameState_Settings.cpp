// GameState's sound volumes, settings access and banner gate: the two
// volume settings handed to the sound manager (with the audio pause that
// follows them), the settings array the HUD edits, and the banner ad that
// screens create and remove through the state.
#include "Game/State/GameState.h"

#include "Game/Effects/Audio/SoundManager.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"

#include "ScriptingApi/Audio/AudioListener.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

namespace Game
{
using KeltoEngine::AudioListener;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using System::String;

namespace
{
// Elements of settings.
constexpr int32_t kEffectsVolume = 2;
constexpr int32_t kQuality = 3;
constexpr int32_t kMusicVolume = 5;

// Silence everywhere pauses the whole audio system; the music volume is
// asked only once the effects are silent.
void ApplyAudioPause()
{
    AudioListener::set_pause(SoundManager::GetEffectsVolume() == 0.0f && SoundManager::GetVolume() == 0.0f);
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: audio paused "_s + AudioListener::get_pause());
}

Ref<GameObject> FindBanner() { return GameObject::Find(String::New(BannerAdController::kObjectName)); }
} // namespace

void GameState::SetSoundVolume(float percent)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: effects volume "_s + percent);
    SoundManager::SetEffectsVolume(percent / 100.0f);
    ApplyAudioPause();
}

void GameState::SetMusicVolume(float percent)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: music volume "_s + percent);
    SoundManager::SetVolume(percent / 100.0f);
    ApplyAudioPause();
}

Ref<Array<int32_t>> GameState::GetSettingsCopy()
{
    Ref<Array<int32_t>> settings = Statics().settings;
    Ref<Array<int32_t>> copy = Array<int32_t>::New(settings->Length());
    for (int32_t i = 0; i < settings->Length(); ++i)
        copy[i] = settings[i];
    return copy;
}

void GameState::ApplySettings(Ref<Array<int32_t>> newSettings)
{
    StaticFields& s = Statics();
    // Indexing raises on a missing or short array before anything it lacks
    // is used, so a failed apply keeps settings and saves nothing.
    if (s.settings[kEffectsVolume] != newSettings[kEffectsVolume])
        SetSoundVolume(float(newSettings[kEffectsVolume]));
    if (s.settings[kMusicVolume] != newSettings[kMusicVolume])
        SetMusicVolume(float(newSettings[kMusicVolume]));
    s.settings = newSettings;
    SyncSection(3, true);
    FlushSaveStore();
}

int32_t GameState::GetQualityLevel() { return Statics().settings[kQuality]; }

void GameState::SetAudioPaused(bool paused) { AudioListener::set_pause(paused); }

Ref<GameObject> GameState::CreateBannerIfEnabled(int32_t orientation, int32_t phoneSize, int32_t tabletSize,
                                                 int32_t horizontal, int32_t vertical, float paramA, float paramB)
{
    if (!Statics().adsEnabled)
        return nullptr;
    return BannerAdController::Create(orientation, phoneSize, tabletSize, horizontal, vertical, paramA, paramB);
}

void GameState::DestroyBanner()
{
    Ref<GameObject> banner = FindBanner();
    if (banner)
        KeltoEngine::Object::Destroy(banner);
}

void GameState::CheckBanner()
{
    if (Statics().languageIndex == 2)
        return;
    Ref<GameObject> banner = FindBanner();
    if (banner)
        banner->GetComponent<BannerAdController>();
}

Ref<GameState> GameState::GetInstance() { return Statics().instance; }
} // namespace Game
