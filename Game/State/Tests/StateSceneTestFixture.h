#pragma once
// The game state's scene-side tests: the scene behaviours' engine (virtual
// clock, coroutines, touches, screen size, development-build switch) with a
// level-load stand-in: Application.LoadLevel records the name asked for
// ("#<index>" for a load by build index), and a level of the build (a few of the content's scenes) becomes the loaded
// level at the start of the next frame, whose level-loaded message goes to
// the fade panel's object, as the player sends it to the persistent objects.
// The game state's fields a test touches are put back after it.

#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/Battle/Dialogs/FadePanel.h"

#include "Platform/Aotrun/Handle.h"

#include <string>
#include <vector>

namespace StateSceneTest
{
using namespace Aotrun;

class StateSceneTest : public SceneBehavioursTest::SceneBehavioursTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A fade panel on an object of its own, its elements on objects beside
    // it, its root inactive.
    Ref<Game::FadePanel> MakePanel();
    // One frame of dt real seconds: a pending level load completes first;
    // the panel's object gets its update.
    void PanelFrame(const Ref<Game::FadePanel>& panel, float dt = kFrame);
    // Every level load asked for since the test began, and those that loaded.
    // The build: Base, Title, Title_Tablet, Chapter1, Chapter1_Tablet.
    static const std::vector<std::string>& LoadsAsked();
    // For each load asked: whether it adds to the scene.
    static const std::vector<bool>& LoadsAdditive();
    static const std::vector<std::string>& LevelsLoaded();
    static void ForgetLoads();
    // What Application.loadedLevelName answers ("Base" at the start).
    static void SetLoadedLevel(const std::string& name);

private:
    Handle<System::String> m_PreviousScene;
    int32_t m_Language = 0;
    bool m_SceneLoading = false;
};
} // namespace StateSceneTest
