#pragma once
// What the two tutorial prompts share: the battle controller look-up and
// the alpha their fades write. Main thread only.

#include "Game/Battle/BattleController.h"
#include "Game/Enemies/EnemiesLiterals.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game::TutorialPromptSupport
{
using namespace Aotrun;

// The first battle controller in the player's object or its active
// descendants, depth first; null without a player object.
inline Ref<BattleController> FindBattle()
{
    Ref<KeltoEngine::GameObject> player = KeltoEngine::GameObject::FindWithTag(EnemyLiterals::PlayerTag());
    if (!player)
        return nullptr;
    return As<BattleController>(player->FindComponentInChildren(TypeObjectOf<BattleController>()));
}

// Half of Lerp(fadeTime, 0, progress) into the texture's alpha, its red,
// green and blue kept.
inline void WriteFadeAlpha(Ref<KeltoEngine::GUITexture> texture, float fadeTime, float progress)
{
    KeltoEngine::Color color = texture->get_color();
    color.a = KeltoEngine::Mathf::Lerp(fadeTime, 0, progress) * 0.5f;
    texture->set_color(color);
}
} // namespace Game::TutorialPromptSupport
