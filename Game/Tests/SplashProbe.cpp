/*
 * Follows a fade across two level loads. Update logs the splash pictures and, once fading is set,
 * tracks the panel's cover from frame to frame; OnLevelWasLoaded starts that tracking on the first
 * arrival and reports its totals on the next. The probe and the panel's holder are kept through
 * the loads, because both methods go on reading the panel through the game state's instance.
 */
#include "Game/Tests/SplashProbe.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
using KeltoEngine::Application;
using KeltoEngine::Debug;

void SplashProbe::Awake()
{
    Object::DontDestroyOnLoad(get_gameObject());
    Ref<KeltoEngine::GameObject> holder = KeltoEngine::GameObject::Find("Game State"_s);
    Object::DontDestroyOnLoad(holder);
    // The base scene's state, awake or not yet, fades with this scene's panel.
    Ref<KeltoEngine::GameObject> root = KeltoEngine::GameObject::FindWithTag(System::String::New(GameState::kPersistentTag));
    // The component may not have run its own Awake yet, so it is reached by tag here and not
    // through the static instance.
    root->GetComponent<GameState>()->fadePanel = holder->GetComponent<FadePanel>();
}

void SplashProbe::Update()
{
    if (Ref<KeltoEngine::GameObject> splash = KeltoEngine::GameObject::Find("Splash"_s))
    {
        Ref<KeltoEngine::Texture> picture = splash->GetComponent<KeltoEngine::GUITexture>()->get_texture();
        if (picture && picture != lastPicture)
            Debug::Log("SplashProbe: picture "_s + picture->get_name());
        // Stored even when null, so a picture that comes back after an empty frame is logged
        // again.
        lastPicture = picture;
    }
    if (!fading)
        return;
    const float cover = GameState::Statics().instance->fadePanel->backgroundImage->get_color().a;
    // An equal cover counts for neither side: 0, 0.2, 0.2, 0.5 gives two rising frames.
    if (cover > lastCover)
        risingFrames = risingFrames + 1;
    else if (cover < lastCover)
        Debug::Log("SplashProbe: cover fell"_s);
    lastCover = cover;
}

void SplashProbe::OnLevelWasLoaded(int32_t)
{
    levelsLoaded = levelsLoaded + 1;
    const GameState::StaticFields& s = GameState::Statics();
    Ref<FadePanel> panel = s.instance->fadePanel;
    if (levelsLoaded == 1)
    {
        Debug::Log("SplashProbe: in "_s + Application::get_loadedLevelName());
        panel->LoadSceneDelayed(nextScene, 0.5f);
        fading = true;
        lastCover = 0;
        return;
    }
    // lastCover is what the last Update before this call saw, so the line tells how far the cover
    // had got by then, not what the panel shows now.
    Debug::Log("SplashProbe: cover rose to "_s + lastCover + ", gradually "_s + (risingFrames >= 3) + " ("_s +
               risingFrames + " frames)"_s);
    Debug::Log("SplashProbe: in "_s + Application::get_loadedLevelName() + ", panel "_s +
               panel->panelRoot->get_activeSelf() + ", loading "_s + s.sceneLoading);
    fading = false;
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::SplashProbe, "Assembly-CSharp", "Game.Tests", "SplashProbe") {}
