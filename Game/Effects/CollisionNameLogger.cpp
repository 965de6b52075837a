/*
 * Turns the two collision callbacks into log lines, with one prefix for the beginning and one for
 * the end, and keeps no state between them.
 */
#include "Game/Effects/CollisionNameLogger.h"

#include "Game/Effects/EffectTexts.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collision.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Collision;
using KeltoEngine::Debug;
using System::String;

void CollisionNameLogger::OnCollisionEnter(Ref<Collision> collision)
{
    // The logging object is not named, so two touching loggers each name only the opposite one.
    Debug::Log(String::New(EffectTexts::kCollisionBegan) + collision->get_transform()->get_name());
}

void CollisionNameLogger::OnCollisionExit(Ref<Collision> collision)
{
    Debug::Log(String::New(EffectTexts::kCollisionEnded) + collision->get_transform()->get_name());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CollisionNameLogger, "Assembly-CSharp", "Game", "CollisionNameLogger") {}
