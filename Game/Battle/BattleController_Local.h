#pragma once
// Texts of the main battle controller's HUD and scene look-ups that more
// than one of its aspect files write, one spelling each. Only
// BattleController's sources (and their tests) include this.

#include "Platform/Aotrun/Managed.h"

namespace Game::BattleTexts
{
using namespace Aotrun;

// The HUD's numbers: a composite format with the number as argument 0.
inline Ref<System::String> NumberFormat() { return "{0}"_s; }
// Labels followed by the wave number and by the enemies left in the wave.
inline Ref<System::String> WaveLabel() { return "WAVE "_s; }
inline Ref<System::String> WaveEnemiesLabel() { return "ENEMIES "_s; }
// The tag of every enemy object, paused and resumed with the battle.
inline Ref<System::String> EnemyTag() { return "Enemy"_s; }
// The tag of the object that carries the result screen.
inline Ref<System::String> StageScreenTag() { return "StageScreen"_s; }
// The scene object the hidden enemy templates are parented to, and the
// prefix of a template's name.
inline Ref<System::String> TemplateParentName() { return "Enemy Templates"_s; }
inline Ref<System::String> TemplatePrefix() { return "Template "_s; }
// The component of an information panel that shows the stage's numbers.
inline Ref<System::String> StageLabelClass() { return "StageNumberLabel"_s; }
// The component on the player's object whose effect kinds low quality
// switches off.
inline Ref<System::String> ImpactEffectsClass() { return "ImpactEffects"_s; }
} // namespace Game::BattleTexts
