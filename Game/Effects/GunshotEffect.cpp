#include "Game/Effects/GunshotEffect.h"

#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Math/Quaternion.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using System::String;

namespace
{
constexpr float kShakeInterval = 0.05f;
constexpr float kNextCycleDelay = 0.5f;
// Random.Range's upper bound is exclusive: 0 to 4 degrees.
constexpr int32_t kShakeDegreesEnd = 5;
} // namespace

void GunshotEffect::Start()
{
    // A restart replaces the running shake instead of adding another.
    CancelInvoke();
    ownTransform = get_transform();
    ownSource = GetComponent<KeltoEngine::AudioSource>();
    ownSource->PlayOneShot(startClip, 1.0f);
    // The first shake now: a repetition due at once starts a second back
    // and would catch up on that second first.
    Shake();
    InvokeRepeating(String::New(EffectTexts::kShakeMethod), kShakeInterval, kShakeInterval);
    Invoke(String::New(EffectTexts::kFireMethod), startClip->get_length());
}

void GunshotEffect::Shake()
{
    const float x = static_cast<float>(KeltoEngine::Random::Range(0, kShakeDegreesEnd));
    const float y = static_cast<float>(KeltoEngine::Random::Range(0, kShakeDegreesEnd));
    ownTransform->set_localRotation(KeltoEngine::Quaternion::Euler(x, y, 0));
}

void GunshotEffect::Fire()
{
    emitter->set_emit(true);
    ownSource->PlayOneShot(fireClip, 1.0f);
    Invoke(String::New(EffectTexts::kStartMethod), kNextCycleDelay);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GunshotEffect, "Assembly-CSharp", "Game", "GunshotEffect") {}
