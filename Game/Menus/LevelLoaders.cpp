/*
 * Polls once a frame for a tap or a deadline and then changes the level. The tap loader's Update
 * only forwards to CheckReturn, while the timed loader fixes its deadline in Start and compares
 * the clock with it in Update.
 */
#include "Game/Menus/LevelLoaders.h"

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Application;

void TapLevelLoader::CheckReturn()
{
    if (GuiUtil::EditorBackKeyUp())
        Application::LoadLevel(0);
    else if (GuiUtil::IsElementTapped(element))
        Application::LoadLevel(0);
}

void TapLevelLoader::Update() { CheckReturn(); }

void TimedLevelLoader::ctor()
{
    delay = 1;
    levelName = ""_s;
}

void TimedLevelLoader::Start() { loadTime = KeltoEngine::Time::get_realtimeSinceStartup() + delay; }

void TimedLevelLoader::Update()
{
    // Started at 12.0 with delay 1, loadTime is 13: a frame at exactly 13.0 still waits.
    if (!(loadTime < KeltoEngine::Time::get_realtimeSinceStartup()))
        return;
    if (System::String::IsNullOrEmpty(levelName))
        Application::LoadLevel(0 + 1);
    else
        Application::LoadLevel(levelName);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TapLevelLoader, "Assembly-CSharp", "Game", "TapLevelLoader") {}
KELTO_REGISTER_CLASS(Game::TimedLevelLoader, "Assembly-CSharp", "Game", "TimedLevelLoader") {}
