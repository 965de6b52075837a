#include "Game/SceneUtilities/Behaviours/RandomOneShotSound.h"

#include "Game/Toolkit/ObjectPool.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/YieldInstructions.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void RandomOneShotSound::ctor()
{
    delay = 1.0f;
    recycle = true;
}

void RandomOneShotSound::Start()
{
    started = true;
    PlayAndSchedule();
}

void RandomOneShotSound::OnEnable()
{
    // The first activation waits for Start, after the scene has set the
    // fields; a reactivation by the pool plays at once.
    if (started)
        PlayAndSchedule();
}

void RandomOneShotSound::PlayAndSchedule()
{
    const int32_t index = KeltoEngine::Random::Range(int32_t(0), clips->get_Length());
    source->PlayOneShot((*clips)[index]);
    StartCoroutine(FinishRoutine());
}

Enumerator RandomOneShotSound::FinishRoutine()
{
    co_yield New<KeltoEngine::WaitForSeconds>(delay);
    Finish();
}

void RandomOneShotSound::Finish()
{
    if (recycle)
        ObjectPool::Statics().instance->Despawn(get_gameObject());
    else
        KeltoEngine::Object::Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RandomOneShotSound, "Assembly-CSharp", "Game", "RandomOneShotSound") {}
