#include "Game/Effects/Audio/IntervalSoundPlayer.h"

#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void IntervalSoundPlayer::ctor()
{
    soundPriority = 128;
    interval = 5.0f;
    randomOffset = 3.0f;
}

void IntervalSoundPlayer::Start() { timer = interval - 1.0f; }

Ref<AudioSource> IntervalSoundPlayer::PlayConfigured()
{
    if (!isOn)
        return Ref<AudioSource>();
    int32_t index = firstIndex;
    if (indexCount >= 2)
        index = index + GameplayUtil::RandomRangeInt(0, indexCount);
    return Play(index, soundPriority, soundCategory, soundInterruptible, volume);
}

void IntervalSoundPlayer::Update()
{
    if (!isOn)
        return;
    timer = timer + KeltoEngine::Time::get_deltaTime();
    if (timer < interval)
        return;
    // A pooled source is never destroyed: one that has stopped playing is
    // as good as gone, or the sound would come once only.
    if (!lastSource || !lastSource->get_isPlaying())
        lastSource = PlayConfigured();
    timer = randomOffset > 0.0f ? GameplayUtil::RandomRange(0.0f, randomOffset) : 0.0f;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::IntervalSoundPlayer, "Assembly-CSharp", "Game", "IntervalSoundPlayer") {}
