/*
 * Runs in two stages: Update counts scaled time until the prompt is armed and waits for a touch,
 * then hands the rest to a coroutine, which fades both textures and calls the battle controller
 * found in Start. The dismissed flag, set before the coroutine starts, keeps later updates from
 * starting a second one.
 */
#include "Game/Effects/TutorialEndPrompt.h"

#include "Game/Effects/TutorialPromptSupport.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUITexture;
using KeltoEngine::Time;

void TutorialEndPrompt::ctor()
{
    armDelay = 0.5f;
    fadeTime = 0.5f;
}

void TutorialEndPrompt::Start()
{
    battle = TutorialPromptSupport::FindBattle();
    get_transform()->set_position(KeltoEngine::Vector3(0, 0, 0));
}

void TutorialEndPrompt::Update()
{
    timer = timer + Time::get_deltaTime();
    if (timer > armDelay)
    {
        timer = 0;
        armed = true;
    }
    // Only the frame of the tap starts the fade.
    if (!armed || dismissed)
        return;
    if (GuiUtil::EditorKeyUpX() || KeltoEngine::Input::get_touchCount() > 0)
    {
        dismissed = true;
        StartCoroutine(FadeOutAndFinish(panelA, panelB, fadeTime));
    }
}

Enumerator TutorialEndPrompt::FadeOutAndFinish(Ref<GUITexture> a, Ref<GUITexture> b, float fade)
{
    float t = 0;
    const float rate = 1.0f / fade;
    const float lastStart = b->get_color().a;
    while (t < 1)
    {
        // At the default 0.5 s the rate is 2, so after 0.25 s t is 0.5 and panel a's alpha is
        // Lerp(0.5, 0, 0.5) * 0.5 = 0.125.
        t = t + rate * Time::get_deltaTime();
        TutorialPromptSupport::WriteFadeAlpha(a, fade, t);
        TutorialPromptSupport::WriteFadeAlpha(b, fade, t * lastStart);
        co_yield nullptr;
    }
    if (battle)
        battle->FinishTutorial();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TutorialEndPrompt, "Assembly-CSharp", "Game", "TutorialEndPrompt") {}
