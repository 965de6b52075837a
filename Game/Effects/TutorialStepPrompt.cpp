/*
 * Lets one timer drive both the blinking and the arming in Update, then starts a coroutine on the
 * first touch seen while armed. The coroutine fades the three textures and afterwards calls the
 * battle controller found in Start. Blinking goes on during the fade because it comes before the
 * check of the dismissed flag.
 */
#include "Game/Effects/TutorialStepPrompt.h"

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

void TutorialStepPrompt::ctor()
{
    blinkInterval = 0.5f;
    fadeTime = 0.5f;
}

void TutorialStepPrompt::Start()
{
    battle = TutorialPromptSupport::FindBattle();
    get_transform()->set_position(KeltoEngine::Vector3(0, 0, 0));
}

void TutorialStepPrompt::Update()
{
    timer = timer + Time::get_deltaTime();
    if (timer > blinkInterval)
    {
        timer = 0;
        armed = true;
        if (prompt)
        {
            Ref<KeltoEngine::GameObject> blinking = prompt->get_gameObject();
            blinking->set_active(!blinking->get_active());
        }
    }
    // Only the frame of the tap starts the fade.
    if (!armed || dismissed)
        return;
    // A touch count above 0 is enough, so a finger already down when the panel arms counts as the
    // tap.
    if (GuiUtil::EditorKeyUpX() || KeltoEngine::Input::get_touchCount() > 0)
    {
        dismissed = true;
        StartCoroutine(FadeOutAndAdvance(panelA, prompt, panelC, fadeTime));
    }
}

Enumerator TutorialStepPrompt::FadeOutAndAdvance(Ref<GUITexture> a, Ref<GUITexture> blinking, Ref<GUITexture> c,
                                                 float fade)
{
    float t = 0;
    const float rate = 1.0f / fade;
    const float lastStart = c->get_color().a;
    while (t < 1)
    {
        t = t + rate * Time::get_deltaTime();
        TutorialPromptSupport::WriteFadeAlpha(a, fade, t);
        TutorialPromptSupport::WriteFadeAlpha(blinking, fade, t);
        TutorialPromptSupport::WriteFadeAlpha(c, fade, t * lastStart);
        co_yield nullptr;
    }
    // Reached one resume after the last write, since the loop yields before testing t again; with
    // no battle found the fade simply ends.
    if (battle)
        battle->AdvanceTutorialStep();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TutorialStepPrompt, "Assembly-CSharp", "Game", "TutorialStepPrompt") {}
