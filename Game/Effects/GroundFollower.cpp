/*
 * Keeps an object under a moving target, with the target reference doubling as the on/off state:
 * Start clears it when the quality level does not match, and Update takes a null target as the
 * order to destroy the object. Start also fills ownTransform, which Update needs.
 */
#include "Game/Effects/GroundFollower.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/EffectTexts.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using System::String;

namespace
{
constexpr int32_t kHighQuality = 2;
constexpr float kGroundHeight = 0.01f;
} // namespace

void GroundFollower::Start()
{
    if (!target)
    {
        LogErrorInDevelopment(String::New(EffectTexts::kNoGroundTarget));
        return;
    }
    if (GameState::GetQualityLevel() == kHighQuality)
    {
        ownTransform = get_transform();
        // Detached, the object no longer inherits a parent's movement or rotation.
        ownTransform->set_parent(nullptr);
        get_gameObject()->set_name(target->get_name() + String::New(EffectTexts::kGroundSuffix));
    }
    else
    {
        target = nullptr;
    }
}

void GroundFollower::Update()
{
    if (!target)
    {
        Destroy(get_gameObject());
        return;
    }
    const KeltoEngine::Vector3 under = target->get_position();
    // A target at (3, 5, 7) puts the object at (3, 0.01, 7).
    ownTransform->set_position(KeltoEngine::Vector3(under.x, kGroundHeight, under.z));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GroundFollower, "Assembly-CSharp", "Game", "GroundFollower") {}
