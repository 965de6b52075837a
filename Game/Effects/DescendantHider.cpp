/*
 * Passes the object's transform to GameplayUtil once, at start; the walk over the descendants is
 * done there.
 */
#include "Game/Effects/DescendantHider.h"

#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void DescendantHider::Start() { GameplayUtil::DeactivateDescendants(get_transform()); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::DescendantHider, "Assembly-CSharp", "Game", "DescendantHider") {}
