#pragma once
// QualitySettings: the global manager (class 47, context slot 11) with the
// list of named quality levels and the index of the current one. At load the
// current level is taken from the stored preference "KeltoGraphicsQuality"
// when there is one, clamped into the list, and pushed into the systems that
// keep their own copy (texture filtering and limit, level of detail); level
// loading applies it again. Scripts cannot change the level.
//
// Stored: "m_CurrentQuality", "m_QualitySettings", "m_StrippedMaximumLODLevel".
//
// Thread: main thread only.

#include "Runtime/Player/QualitySetting.h"

#include "Runtime/Objects/GlobalGameManager.h"

#include <cstdint>
#include <vector>

class QualitySettings : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(QualitySettings, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // An empty list, stripped LOD level 0, current index 0.
    QualitySettings(MemLabel label, ObjectCreationMode mode);
    ~QualitySettings() override;

    // The preference (when stored) becomes the current index, clamped; then
    // the level is applied. An empty list (bad data) first gets the "Good"
    // level, with an error, so that a current level always exists.
    void AwakeAfterLoad(AwakeMode mode) override;
    // An empty list gets the "Good" level; every level is clamped into range;
    // the current index into the list.
    void CheckConsistency() override;
    // The six default levels, current 3 ("Good"); the stripped level stays.
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Pushes the current level into the texture system and the level-of-
    // detail manager; with expensive changes, a level that differs from the
    // one at previousIndex in anti-aliasing or vsync re-requests the screen
    // resolution.
    void ApplySettings(int previousIndex = -1, bool applyExpensiveChanges = false);

    // The current level.
    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    // The maximum level-of-detail level ApplySettings hands on: the current
    // level's, raised to the stripped level while the world is playing.
    int GetEffectiveMaximumLODLevel() const;

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// The preference that picks the level at load.
inline constexpr const char* kGraphicsQualityPreference = "KeltoGraphicsQuality";

// The settings of context slot 11; callers use it only after the global
// managers are loaded.
QualitySettings& GetQualitySettings();
// The same, null while none is loaded.
QualitySettings* GetQualitySettingsPtr();
// The current level's shadow distance.
float GetShadowDistance();
// Applies the current level again (after level loads).
void ApplyCurrentQualityLevel();
