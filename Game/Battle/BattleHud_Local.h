#pragma once
// The main battle's HUD number texts, shared by the controller's aspects.

#include "Game/Battle/BattleHudTexts.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/Managed.h"

namespace Game::BattleHud
{
using namespace Aotrun;

// Prefix, whole percent of hits in shots (truncated: 7 of 9 is 77; 0 before
// any shot), suffix.
inline Ref<System::String> AccuracyText(const Ref<PlayerProfile>& stats)
{
    const int32_t percent = stats->shotCount > 0 ? stats->hitCount * 100 / stats->shotCount : 0;
    return System::String::New(BattleHudTexts::kAccuracyPrefix) + percent +
           System::String::New(BattleHudTexts::kAccuracySuffix);
}

// A life or progress number through the HUD's number format.
inline Ref<System::String> HudNumber(float value)
{
    return System::String::Format(System::String::New(BattleHudTexts::kNumberFormat), BoxValue(value));
}
} // namespace Game::BattleHud
