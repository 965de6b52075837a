/*
 * Groups static helpers that work on their arguments and on the engine's global state, keeping
 * nothing of their own. The two recursive ones walk a transform hierarchy from the top down, while
 * DestroyChildren stays at the first level.
 */
#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Time;
using KeltoEngine::Transform;

namespace
{
constexpr float kFixedStepAtScaleOne = 0.02f;
}

void GameplayUtil::DebugLog(Ref<System::Object> message)
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log(message);
}

void GameplayUtil::CopyPoseRecursive(Ref<Transform> source, Ref<Transform> destination)
{
    // A parent is posed before its children because moving it carries them along; each matched
    // child then gets its own world pose afterwards.
    destination->set_position(source->get_position());
    destination->set_rotation(source->get_rotation());
    const int32_t count = destination->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Transform> child = destination->GetChild(i);
        // The lookup starts at the matching source node, so a name is matched level by level and
        // not across the whole tree.
        Ref<Transform> namesake = source->Find(child->get_name());
        if (namesake)
            CopyPoseRecursive(namesake, child);
    }
}

void GameplayUtil::SetTimeScale(float scale)
{
    Time::set_timeScale(scale);
    // Reads the scale back instead of using the argument, so the step follows the value actually
    // in force: a scale of 0.5 gives 0.01 s.
    Time::set_fixedDeltaTime(kFixedStepAtScaleOne * Time::get_timeScale());
}

float GameplayUtil::RandomRange(float min, float max) { return KeltoEngine::Random::Range(min, max); }

int32_t GameplayUtil::RandomRangeInt(int32_t min, int32_t max) { return KeltoEngine::Random::Range(min, max); }

KeltoEngine::Vector2 GameplayUtil::RandomInCircle(float radius)
{
    return KeltoEngine::Random::get_insideUnitCircle() * radius;
}

void GameplayUtil::DestroyChildren(Ref<Transform> parent)
{
    // Destruction is deferred, so the children keep their indices during the loop and a count
    // taken once stays valid.
    const int32_t count = parent->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        Destroy(parent->GetChild(i)->get_gameObject());
}

void GameplayUtil::DeactivateDescendants(Ref<Transform> parent)
{
    const int32_t count = parent->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Transform> child = parent->GetChild(i);
        child->get_gameObject()->SetActive(false);
        // Recursing clears each descendant's own flag, so reactivating one child later does not
        // bring back the objects below it.
        DeactivateDescendants(child);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameplayUtil, "Assembly-CSharp", "Game", "GameplayUtil") {}
