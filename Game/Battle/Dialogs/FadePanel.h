#pragma once
// Game.FadePanel: the game's scene-change service. It sits on the persistent
// game-state object, so it survives the change; screens reach it through
// GameState::instance->fadePanel and call LoadSceneDelayed(name, 0.5). While
// the change runs the panel covers the screen (its two images fade from
// opacity 0 to 1 over fadeDuration) and shows one loading tip: wrapped text
// in language 0, a picture in every other language. Once the engine reports
// the new level, the panel hides and GameState's sceneLoading is cleared;
// while that flag is set, further requests are dropped.
//
// The fade and the wait before the load count real (unscaled) time, so a
// change asked for while the game is paused (time scale 0) completes. A
// request dropped because a change is under way is logged in development
// builds.
//
// The element references come from the scene data. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class GameObject;
class GUIText;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

// The content's scene naming (its manifest's baseScene and tabletSuffix): the
// base scene exists once; every other scene has a tablet variant named with
// the suffix.
inline constexpr const char kBaseSceneName[] = "Base";
inline constexpr const char kTabletSceneSuffix[] = "_Tablet";

class FadePanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FadePanel, KeltoEngine::ScriptBehaviour)

public:
    // Root of the panel: active while a scene change is shown.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, panelRoot);
    // The two images whose opacity follows the fade.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backgroundImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, overlayImage);
    // The tip as text (language 0) or as a picture (every other language).
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, tipText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, tipPicture);
    // Characters per line of the wrapped tip text (36).
    KELTO_FIELD(public, int32_t, tipLineLength);
    // Set just before the load is issued, never cleared: the level-loaded
    // message acts only once it is set.
    KELTO_FIELD(public, bool, loadRequested);
    // The fade-in (opacity 0 to 1) or the fade-out (1 to 0) runs.
    KELTO_FIELD(public, bool, fadingIn);
    KELTO_FIELD(public, bool, fadingOut);
    // Real seconds the running fade has lasted, and its length (the delay of
    // the request).
    KELTO_FIELD(public, float, fadeElapsed);
    KELTO_FIELD(public, float, fadeDuration);
    // Level-loaded messages received: a load routine that sees no new one by
    // the frame after its load knows the level did not load.
    KELTO_FIELD(private, int32_t, levelsLoaded);

    void ctor();

    // Shows a random loading tip: language 0 enables tipText with the tip
    // wrapped to tipLineLength (words broken), and disables tipPicture;
    // other languages enable tipPicture with a random loading picture (none
    // when it is missing) and disable tipText.
    KELTO_METHOD(public_virtual, void, ShowTip, ());
    // The per-frame fade: while fadingIn, fadeElapsed grows by the frame's
    // real time; the opacity is fadeElapsed / fadeDuration, and 1 (ending
    // the fade) once fadeDuration is reached. Then, while fadingOut, the
    // same on the shared fadeElapsed with the opacity 1 - t, ending at 0
    // (in a frame where both run, fadeElapsed grows twice).
    KELTO_METHOD(public_virtual, void, Update, ());
    // Engine message after a level has loaded: once a load was requested,
    // hides panelRoot and clears GameState's sceneLoading.
    KELTO_METHOD(public_virtual, void, OnLevelWasLoaded, (int32_t level));
    // Starts LoadSceneRoutine(sceneName, true, this, delay) as a coroutine of
    // the panel; delay: seconds of the fade before the load.
    KELTO_METHOD(public_virtual, void, LoadSceneDelayed, (Ref<System::String> sceneName, float delay));
    // The scene-change routine on this panel: LoadSceneRoutine(sceneName,
    // resolveName, this, delay).
    KELTO_METHOD(public_virtual, Enumerator, LoadSceneRoutine,
                 (Ref<System::String> sceneName, bool resolveName, float delay));
    // Opacity 0..1 of the two images and of the current language's tip
    // element, each keeping its red, green and blue.
    KELTO_METHOD(public_virtual, void, SetAlpha, (float alpha));

    // The name of the variant of scene name built for the current layout:
    // on the tablet layout (aspect below 1.5) the name with the tablet
    // suffix, except for the base scene; on the phone layout the name.
    KELTO_METHOD(public_static, Ref<System::String>, ResolveSceneName, (Ref<System::String> name));
    // The scene change behind LoadSceneDelayed, run as a coroutine of panel.
    // Dropped (a debug log only) while GameState's sceneLoading is set;
    // otherwise sets it, shows the panel with a tip at opacity 0, waits delay
    // real seconds, records the level left in GameState's previousSceneName
    // and loads sceneName (resolved when resolveName). A level the build
    // does not hold is logged as an error, and the panel is hidden and
    // sceneLoading cleared. A null panel raises NullReferenceException.
    KELTO_METHOD(public_static, Enumerator, LoadSceneRoutine,
                 (Ref<System::String> sceneName, bool resolveName, Ref<FadePanel> panel, float delay));
};
} // namespace Game
