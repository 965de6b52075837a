#pragma once
// The fixed texts of the main battle's rewards, counters and end: the HUD
// prefixes, the floating label texts, the label textures, the drop names
// and the log lines. One spelling each, shared with their tests.

namespace Game::BattleHudTexts
{
// The composite format of the stage progress and life numbers.
inline constexpr const char* kNumberFormat = "{0}";
inline constexpr const char* kShotsPrefix = "Shots ";
inline constexpr const char* kHitsPrefix = "Hits ";
inline constexpr const char* kBonusPrefix = "Bonus ";
inline constexpr const char* kAccuracyPrefix = "Accuracy ";
inline constexpr const char* kAccuracySuffix = "%";
// The wave number and the wave's enemies left (the labels the wave start
// writes too).
inline constexpr const char* kWaveLabel = "Wave ";
inline constexpr const char* kWaveEnemiesLabel = "Enemies ";

// Floating labels.
inline constexpr const char* kSpecialKill = "HEADSHOT";
inline constexpr const char* kPickupPrefix = "+";
inline constexpr const char* kEnemyEffectLabel = "SLOW ENEMIES";
inline constexpr const char* kSlowMotionLabel = "SLOW MOTION";
// The label textures of the picture languages: special kill, enemy-effect
// pickup, slow-motion pickup (the popupNames).
inline constexpr const char* kSpecialKillTexture = "Labels/SpecialKill";
inline constexpr const char* kEnemyEffectTexture = "Labels/EnemyEffect";
inline constexpr const char* kSlowMotionTexture = "Labels/SlowMotion";

// A drop object is named this prefix followed by its prefab's name.
inline constexpr const char* kDropNamePrefix = "Drop ";

// The value operation of the HUD's reward counter, given the kill tally.
inline constexpr const char* kRewardCounterValueMethod = "SetValue";

// Development-build log lines.
inline constexpr const char* kKilledLog = " killed";
inline constexpr const char* kRemovedLog = " removed";
inline constexpr const char* kStunnedKillsLog = "Stunned kills: ";
inline constexpr const char* kKillScoreLog = "Kill score ";
inline constexpr const char* kKillMoneyLog = ", money ";
inline constexpr const char* kNoEnemyDataLog = "Kill without enemy data: ";
inline constexpr const char* kDropWithoutHolderLog = "Drop prefab without a holder for its pickup: ";
inline constexpr const char* kMissingDropPrefabLog = "Drop prefab missing: ";
} // namespace Game::BattleHudTexts
