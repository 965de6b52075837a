/*
 * Drives a fighter's animation from walk through attack to idle and logs the events its clips
 * send. Start begins the walk, Update makes the one change at half a second, and the handlers all
 * log through Note.
 */
#include "Game/Tests/AnimationProbes.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cstdio>

namespace Game::Tests
{
Ref<KeltoEngine::Animation> FighterProbe::Body()
{
    return As<KeltoEngine::Animation>(GetComponent("Animation"_s));
}

void FighterProbe::Start() { Body()->Play("walk"_s); }

void FighterProbe::Update()
{
    if (attacked || KeltoEngine::Time::get_time() < 0.5f)
        return;
    // Latches the change, as the time test stays true in later frames and would restart the fade.
    attacked = true;
    Body()->CrossFade("attack"_s, 0.25f);
    // Queued after the attack's fade has begun, so that idle waits behind it.
    Body()->CrossFadeQueued("idle"_s, 0.25f, KeltoEngine::QueueMode::AfterOthers);
}

void FighterProbe::Note(const char* handler, Ref<KeltoEngine::AnimationEvent> event)
{
    // The trailing space parts time from handler: 1.003 gives "1.003 Strike attack".
    char time[32];
    std::snprintf(time, sizeof(time), "%.3f ", double(KeltoEngine::Time::get_time()));
    KeltoEngine::Debug::Log("FighterProbe: "_s + System::String::New(time) + System::String::New(handler) + " "_s +
                            event->get_animationState()->get_name());
}

void FighterProbe::Footstep(Ref<KeltoEngine::AnimationEvent> event) { Note("Footstep", event); }
void FighterProbe::Strike(Ref<KeltoEngine::AnimationEvent> event) { Note("Strike", event); }
void FighterProbe::Breathe(Ref<KeltoEngine::AnimationEvent> event) { Note("Breathe", event); }
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::FighterProbe, "Assembly-CSharp", "Game.Tests", "FighterProbe") {}
