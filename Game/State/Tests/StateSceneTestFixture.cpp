#include "Game/State/Tests/StateSceneTestFixture.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include <algorithm>

namespace StateSceneTest
{
namespace
{
// The order is the build index: a load of index 3 is a load of "Chapter1", and the same number
// goes out with the level-loaded message.
const std::vector<std::string> kBuild = {"Base", "Title", "Title_Tablet", "Chapter1", "Chapter1_Tablet"};
std::vector<std::string> s_Asked;
std::vector<bool> s_Additive;
std::vector<std::string> s_Loaded;
std::string s_Pending;
std::string s_Current = "Base";

System::Object* LoadLevelStandIn(System::String* name, int32_t index, bool additive, bool)
{
    s_Additive.push_back(additive);
    if (!name)
    {
        // An index outside the build is still noted as asked but leaves nothing pending.
        s_Asked.push_back("#" + std::to_string(index));
        if (index >= 0 && index < static_cast<int32_t>(kBuild.size()))
            s_Pending = kBuild[static_cast<size_t>(index)];
        return nullptr;
    }
    const std::string asked = name->ToUtf8();
    s_Asked.push_back(asked);
    // There is one pending slot, so a second load asked for within a frame replaces the first; a
    // name outside the build leaves the slot alone.
    if (std::find(kBuild.begin(), kBuild.end(), asked) != kBuild.end())
        s_Pending = asked;
    return nullptr;
}

System::String* LoadedLevelName() { return System::String::New(s_Current).Get(); }
} // namespace

void StateSceneTest::SetUp()
{
    SceneBehavioursTest::SetUp();
    Aotrun::AddInternalCall(
        "KeltoEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
        &LoadLevelStandIn);
    Aotrun::AddInternalCall("KeltoEngine.Application::get_loadedLevelName()", &LoadedLevelName);
    ForgetLoads();
    s_Current = "Base";
    Game::GameState::StaticFields& s = Game::GameState::Statics();
    m_PreviousScene = Handle<System::String>(s.previousSceneName.Get());
    m_Language = s.languageIndex;
    m_SceneLoading = s.sceneLoading;
}

void StateSceneTest::TearDown()
{
    Game::GameState::StaticFields& s = Game::GameState::Statics();
    s.previousSceneName = m_PreviousScene.Get();
    s.languageIndex = m_Language;
    s.sceneLoading = m_SceneLoading;
    SceneBehavioursTest::TearDown();
}

Ref<Game::FadePanel> StateSceneTest::MakePanel()
{
    Ref<KeltoEngine::GameObject> holder = New<KeltoEngine::GameObject>("Game State"_s);
    Ref<Game::FadePanel> panel = holder->AddComponent<Game::FadePanel>();
    panel->panelRoot = New<KeltoEngine::GameObject>("Loading Panel"_s);
    panel->panelRoot->SetActive(false);
    panel->backgroundImage = MakeTexture("Background", KeltoEngine::Rect(0, 0, 1136, 640));
    panel->overlayImage = MakeTexture("Overlay", KeltoEngine::Rect(0, 0, 1136, 640));
    panel->tipPicture = MakeTexture("Tip Picture", KeltoEngine::Rect(100, 100, 256, 128));
    panel->tipText = MakeText("Tip Text");
    panel->tipText->set_font(Wrap<KeltoEngine::Font>(NewLayoutTestFont()));
    panel->tipText->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial("Tip")));
    return panel;
}

void StateSceneTest::PanelFrame(const Ref<Game::FadePanel>& panel, float dt)
{
    if (!s_Pending.empty())
    {
        s_Current = s_Pending;
        s_Loaded.push_back(s_Pending);
        // Emptied before the message goes out, so a load that a handler asks for stays pending
        // until the next frame instead of being wiped.
        s_Pending.clear();
        // The name came from the build list, so the search finds it and the index is valid.
        const int32_t index =
            static_cast<int32_t>(std::find(kBuild.begin(), kBuild.end(), s_Current) - kBuild.begin());
        panel->get_gameObject()->SendMessage("OnLevelWasLoaded"_s, BoxValue(index),
                                             KeltoEngine::SendMessageOptions::DontRequireReceiver);
    }
    Frame(dt, {panel->get_gameObject()});
}

const std::vector<std::string>& StateSceneTest::LoadsAsked() { return s_Asked; }
const std::vector<bool>& StateSceneTest::LoadsAdditive() { return s_Additive; }
const std::vector<std::string>& StateSceneTest::LevelsLoaded() { return s_Loaded; }
void StateSceneTest::ForgetLoads()
{
    s_Asked.clear();
    s_Additive.clear();
    s_Loaded.clear();
    // A load left pending would otherwise complete in the first frame of the next test.
    s_Pending.clear();
}
void StateSceneTest::SetLoadedLevel(const std::string& name) { s_Current = name; }
} // namespace StateSceneTest
