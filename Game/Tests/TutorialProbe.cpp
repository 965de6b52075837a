/*
 * Replaces the base controller's start-up and frame work with empty bodies, leaving a log line as
 * the trace of a finished tutorial.
 */
#include "Game/Tests/TutorialProbe.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
void TutorialProbe::Awake() {}
void TutorialProbe::Start() {}
void TutorialProbe::Update() {}

void TutorialProbe::FinishTutorial()
{
    // The frame test parses the number straight after this text, so the time must follow it
    // directly.
    KeltoEngine::Debug::Log("TutorialProbe: tutorial finished at "_s + KeltoEngine::Time::get_time());
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::TutorialProbe, "Assembly-CSharp", "Game.Tests", "TutorialProbe") {}
