#pragma once
// The fixed texts of the enemy weapon and health components: the child
// names on weapon models, the class names partners are looked up by, the
// material properties they set, the health key and their log lines. One
// spelling each, shared with the content and the tests.

namespace Game::EnemyEffectTexts
{
// Children of a weapon model: where parts are ejected, and the muzzle
// (which also carries a loaded accessory).
inline constexpr const char* kEjectionPointName = "EjectionPoint";
inline constexpr const char* kMuzzleName = "Muzzle";

inline constexpr const char* kEffectSpawnerClass = "EffectSpawner";
inline constexpr const char* kEffectAttachmentClass = "EffectAttachment";
inline constexpr const char* kPresetSoundPlayerClass = "PresetSoundPlayer";
inline constexpr const char* kSoundPlayerClass = "SoundPlayer";
inline constexpr const char* kCharacterAnimatorClass = "CharacterAnimator";
inline constexpr const char* kRagdollImpactClass = "RagdollImpact";

inline constexpr const char* kMainTexture = "_MainTex";
inline constexpr const char* kMainColour = "_Color";

// StoreHealth's key.
inline constexpr const char* kHealthKey = "health";

// Development-build lines.
inline constexpr const char* kEjectedObject = "EffectSpawner: ejected ";
inline constexpr const char* kAlreadyDead = " is dead already: the hit is ignored";
inline constexpr const char* kDamage = "EffectAttachment: damage ";
inline constexpr const char* kHealthLeft = ", health ";
inline constexpr const char* kDamageTaken = ", damage taken ";
inline constexpr const char* kNoFlashParts = "EffectAttachment: no flash parts on ";
inline constexpr const char* kFirstFlashPartMissing = "EffectAttachment: the first flash part is missing on ";
} // namespace Game::EnemyEffectTexts
