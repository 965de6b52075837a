/*
 * Keeps a list of quality levels with a current index and pushes the current level's values into
 * the texture statics and the level-of-detail service. GetCurrent indexes the list without a
 * check, so loading, resetting and the consistency check each end with a non-empty list and an
 * index inside it. Loading then applies the level, and ApplyCurrentQualityLevel does so again on
 * request through the manager's context slot.
 */
#include "Runtime/Player/QualitySettings.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/PlatformServices/PlayerPrefs.h"

#include "Runtime/Textures/Texture.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>

namespace
{
constexpr uint32_t kMetaQualityList = 0x800;
constexpr int kGoodLevelIndex = 3;
} // namespace

KELTO_IMPLEMENT_OBJECT(QualitySettings)

QualitySettings& GetQualitySettings() { return *GetQualitySettingsPtr(); }

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

float GetShadowDistance() { return GetQualitySettings().GetCurrent().shadowDistance; }

void ApplyCurrentQualityLevel()
{
    // The pointer form is used because no settings may be loaded yet; GetQualitySettings would
    // dereference null.
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->ApplySettings(-1, false);
}

QualitySettings::QualitySettings(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

QualitySettings::~QualitySettings() = default;

void QualitySettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_QualitySettings.clear();
    for (int i = 0; i < kDefaultQualityLevelCount; ++i)
        m_QualitySettings.push_back(GetDefaultQualityLevel(i));
    m_CurrentQuality = kGoodLevelIndex;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultQualityLevel(kGoodLevelIndex));
    for (QualitySetting& level : m_QualitySettings)
        level.Clamp();
    // The list has at least one level by now, so the upper bound is never below 0, which
    // std::clamp requires. With two levels, an index of 5 becomes 1.
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, int32_t(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Every reader indexes the list by the current level: a file without
    // levels would be read out of range.
    if (m_QualitySettings.empty())
    {
        ErrorString("QualitySettings has no quality levels; using the default \"Good\" level.");
        m_QualitySettings.push_back(GetDefaultQualityLevel(kGoodLevelIndex));
    }
    // The serialized index is only the fallback when no preference is stored. With six levels, a
    // stored 9 becomes 5 and a stored -2 becomes 0.
    const int32_t wanted = PlayerPrefs::GetInt(kGraphicsQualityPreference, m_CurrentQuality);
    m_CurrentQuality = std::clamp(wanted, 0, int32_t(m_QualitySettings.size()) - 1);
    ApplySettings(-1, false);
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kMetaQualityList);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kMetaQualityList);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(QualitySettings)

int QualitySettings::GetEffectiveMaximumLODLevel() const
{
    const int level = GetCurrent().maximumLODLevel;
    // A level value of 0 with a stripped level of 2 gives 2 while playing and 0 otherwise; a level
    // value of 3 stays 3 in both cases.
    return GetIsPlaying() ? std::max(level, int(m_StrippedMaximumLODLevel)) : level;
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisotropicTexturesMode(level.anisotropicTextures);
    Texture::SetSkippedMipLevels(level.textureQuality, true);
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.setLODSettings, level.lodBias, int32_t(GetEffectiveMaximumLODLevel()));

    // An index of -1 means there is no previous level to compare with, so the resolution is left
    // alone. The check also keeps the look-up below inside the list.
    if (!applyExpensiveChanges || previousIndex < 0 || previousIndex >= int(m_QualitySettings.size()))
        return;
    const QualitySetting& previous = m_QualitySettings[size_t(previousIndex)];
    if (previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount)
        CallPlayerService(services.reapplyResolution);
}
