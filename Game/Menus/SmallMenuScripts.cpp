/*
 * Scripts that act once as their object comes up: a notice decides on waking whether it may stay,
 * through a static flag shared by all notices, and a return script requests a scene change.
 */
#include "Game/Menus/SmallMenuScripts.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TimedNotice::ctor() { lifetime = 5; }

void TimedNotice::Awake()
{
    GameState::StaticFields& s = GameState::Statics();
    // A notice waking while notices are disabled leaves the flag unset, so a later one can still
    // be shown.
    if (!s.timedNoticeShown && s.timedNoticeEnabled)
    {
        s.timedNoticeShown = true;
        return;
    }
    // Destroy takes effect at the end of the frame; deactivating hides the notice now.
    get_gameObject()->SetActive(false);
    Destroy(get_gameObject());
}

void TimedNotice::Start() { Destroy(get_gameObject(), lifetime); }

void TitleReturn::Start()
{
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(System::String::New(kTitleSceneName), 0.5f);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TimedNotice, "Assembly-CSharp", "Game", "TimedNotice") {}
KELTO_REGISTER_CLASS(Game::TitleReturn, "Assembly-CSharp", "Game", "TitleReturn") {}
KELTO_REGISTER_CLASS(Game::MarkerScriptA, "Assembly-CSharp", "Game", "MarkerScriptA") {}
KELTO_REGISTER_CLASS(Game::MarkerScriptB, "Assembly-CSharp", "Game", "MarkerScriptB") {}
KELTO_REGISTER_CLASS(Game::MarkerScriptC, "Assembly-CSharp", "Game", "MarkerScriptC") {}
