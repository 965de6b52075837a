// The quality settings: stored form and type tree, the default levels, the
// consistency clamps, the level the stored preference picks, and what
// applying a level hands to textures, level of detail and the screen.
#include "Runtime/Player/QualitySettings.h"

#include "Runtime/Player/Tests/SettingsTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/PlatformServices/PlayerPrefs.h"

#include "Runtime/Textures/Texture.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <string>

namespace
{
using QualitySettingsTest = SettingsTest;

// Two levels with asymmetric values, current level 1.
const char kTwoLevels[] = R"({ "files": [ { "name": "mainData", "objects": [
    { "id": 1, "class": "QualitySettings", "fields": { "m_CurrentQuality": 1, "m_StrippedMaximumLODLevel": 2,
      "m_QualitySettings": [
        { "name": "Low", "pixelLightCount": 1, "shadows": 2, "shadowResolution": 3, "shadowProjection": 0,
          "shadowCascades": 4, "shadowDistance": 12.5, "blendWeights": 2, "textureQuality": 3,
          "anisotropicTextures": 2, "antiAliasing": 8, "softParticles": true, "softVegetation": false,
          "vSyncCount": 2, "lodBias": 0.75, "maximumLODLevel": 5, "particleRaycastBudget": 33 },
        { "name": "Highest!", "pixelLightCount": 6, "shadows": 1, "shadowResolution": 0, "shadowProjection": 1,
          "shadowCascades": 2, "shadowDistance": 99, "blendWeights": 4, "textureQuality": 0,
          "anisotropicTextures": 1, "antiAliasing": 4, "softParticles": false, "softVegetation": true,
          "vSyncCount": 0, "lodBias": 1.25, "maximumLODLevel": 1, "particleRaycastBudget": 7 } ] } } ] } ] })";
} // namespace

// Stored JSON goes into a data file, is loaded back as an object, and is written out a second
// time. The field checks catch values read into the wrong member, and the byte comparison at the
// end catches anything the writer drops or reorders.
TEST_F(QualitySettingsTest, RoundTripsThroughTheDataBuilderAndAppliesTheStoredLevel)
{
    // The bytes are kept as the reference for the rewritten file, so they have to come from the
    // same build that Load reads.
    const std::vector<uint8_t> written = Build(kTwoLevels);
    QualitySettings* settings = Load<QualitySettings>("mainData", 1);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->GetLevels().size(), 2u);
    EXPECT_EQ(settings->GetCurrentIndex(), 1);
    EXPECT_EQ(settings->m_StrippedMaximumLODLevel, 2);
    const QualitySetting& low = settings->GetLevels()[0];
    EXPECT_EQ(low.name, "Low");
    EXPECT_EQ(low.shadowResolution, 3);
    EXPECT_EQ(low.shadowProjection, 0);
    EXPECT_EQ(low.shadowDistance, 12.5f);
    EXPECT_EQ(low.antiAliasing, 8);
    EXPECT_TRUE(low.softParticles);
    EXPECT_EQ(low.vSyncCount, 2);
    EXPECT_EQ(low.lodBias, 0.75f);
    EXPECT_EQ(low.particleRaycastBudget, 33);
    // The stored index is 1, so the current level is the second list entry and not the "Low" one
    // checked above.
    const QualitySetting& high = settings->GetCurrent();
    EXPECT_EQ(high.name, "Highest!");
    EXPECT_TRUE(high.softVegetation);

    // Loading applied level 1: anisotropic mode, texture limit, and the LOD
    // level raised to the stripped level while playing.
    EXPECT_EQ(Texture::GetAnisotropicTexturesMode(), 1);
    EXPECT_EQ(Texture::GetSkippedMipLevels(), 0);
    // One call means that a load applies the level a single time, after all fields are in place:
    // the bias of 1.25 belongs to level 1, which only the stored index selects.
    EXPECT_EQ(Log().lodCalls, 1);
    EXPECT_EQ(Log().lodBias, 1.25f);
    // Level 1 stores a maximum LOD level of 1 and the stripped level is 2. The larger of the two
    // is handed on, since max(1, 2) = 2.
    EXPECT_EQ(Log().lodMaximumLevel, 2);

    // File name and local ID repeat those of the first build. Both are part of what is being
    // reproduced, so another ID here would give different bytes even with equal settings.
    DataBuilder again;
    ASSERT_TRUE(again.AddFile("mainData"));
    ASSERT_EQ(again.AddObject("mainData", *settings, 1), 1);
    std::vector<uint8_t> rewritten;
    ASSERT_TRUE(again.BuildFile("mainData", rewritten));
    EXPECT_EQ(rewritten, written);
}

TEST_F(QualitySettingsTest, TypeTreeDescribesTheStoredForm)
{
    QualitySettings* settings = NewObject<QualitySettings>();
    TypeTree tree;
    GenerateTypeTree(*settings, tree, 0);
    EXPECT_EQ(tree.m_Type, "QualitySettings");
    EXPECT_EQ(tree.m_Version, 5);
    ASSERT_EQ(tree.m_Children.size(), 3u);
    // The iterator moves through the three children in order, so the checks fix the order of the
    // fields as well as their names. The size assertion above keeps the increments within the
    // list.
    auto field = tree.m_Children.begin();
    EXPECT_EQ(field->m_Name, "m_CurrentQuality");
    // Masking with 0x800 tests this one bit and leaves the remaining flags open.
    EXPECT_EQ(field->m_MetaFlag & 0x800u, 0x800u);
    ++field;
    EXPECT_EQ(field->m_Name, "m_QualitySettings");
    EXPECT_EQ(field->m_Type, "vector");
    EXPECT_EQ(field->m_MetaFlag & 0x800u, 0x800u);
    // The element type lies two steps below the vector: its first child is the array node, and the
    // last child of that node describes one level.
    const TypeTree& level = field->m_Children.front().m_Children.back();
    EXPECT_EQ(level.m_Type, "QualitySetting");
    EXPECT_EQ(level.m_Version, 2);
    const char* const kNames[] = {"name", "pixelLightCount", "shadows", "shadowResolution", "shadowProjection",
                                  "shadowCascades", "shadowDistance", "blendWeights", "textureQuality",
                                  "anisotropicTextures", "antiAliasing", "softParticles", "softVegetation",
                                  "vSyncCount", "lodBias", "maximumLODLevel", "particleRaycastBudget"};
    ASSERT_EQ(level.m_Children.size(), std::size(kNames));
    size_t index = 0;
    for (const TypeTree& child : level.m_Children)
    {
        EXPECT_EQ(child.m_Name, kNames[index]);
        // Twelve low bits are compared here, not just 0x800, so an additional low flag on a field
        // also fails. Of the seventeen fields, softVegetation alone carries the extra bit 0x1.
        const uint32_t expected = child.m_Name == "softVegetation" ? 0x801u : 0x800u;
        EXPECT_EQ(child.m_MetaFlag & 0xFFFu, expected) << kNames[index];
        ++index;
    }
    ++field;
    EXPECT_EQ(field->m_Name, "m_StrippedMaximumLODLevel");
    // Unlike its two siblings, this field must not have the 0x800 bit.
    EXPECT_EQ(field->m_MetaFlag & 0x800u, 0u);
}

TEST_F(QualitySettingsTest, DefaultLevelsAndResetToDefaults)
{
    QualitySettings* settings = NewObject<QualitySettings>();
    ASSERT_EQ(settings->GetLevels().size(), 6u);
    // With no stored preference a new object starts on index 3, which is "Good" in the table of
    // names below.
    EXPECT_EQ(settings->GetCurrentIndex(), 3);
    EXPECT_EQ(settings->GetCurrent().name, "Good");
    const char* const kNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    const int kBudgets[] = {4, 16, 64, 256, 1024, 4096};
    const float kDistances[] = {15, 20, 20, 40, 70, 150};
    const int kCascades[] = {1, 1, 1, 2, 2, 4};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(settings->GetLevels()[i].name, kNames[i]);
        EXPECT_EQ(settings->GetLevels()[i].particleRaycastBudget, kBudgets[i]);
        EXPECT_EQ(settings->GetLevels()[i].shadowDistance, kDistances[i]);
        EXPECT_EQ(settings->GetLevels()[i].shadowCascades, kCascades[i]);
    }
    // A default-constructed level equals the lowest default level, "Fastest". Code that creates a
    // level without filling it in therefore gets low settings rather than zeros.
    EXPECT_EQ(QualitySetting(), GetDefaultQualityLevel(0));
    EXPECT_EQ(GetDefaultQualityLevel(4).antiAliasing, 2);
    EXPECT_EQ(GetDefaultQualityLevel(0).textureQuality, 1);
    // Applying "Good" on a device without the preference.
    EXPECT_EQ(Log().lodBias, 1.0f);
    EXPECT_EQ(Texture::GetAnisotropicTexturesMode(), 1);

    // The stripped level is set to a value of its own first, so that the check can tell "kept by
    // the reset" from "put back to a default".
    settings->m_StrippedMaximumLODLevel = 4;
    settings->ResetToDefaults();
    EXPECT_EQ(settings->m_StrippedMaximumLODLevel, 4);
}

TEST_F(QualitySettingsTest, CheckConsistencyClampsEveryLevel)
{
    QualitySettings* settings = NewObject<QualitySettings>();
    settings->m_QualitySettings.clear();
    // Index 4 is out of range for the list that the check produces. The empty list first gets one
    // level, a copy of default 3, and the index then has to drop to 0, the last valid position.
    settings->m_CurrentQuality = 4;
    settings->CheckConsistency();
    ASSERT_EQ(settings->GetLevels().size(), 1u);
    EXPECT_EQ(settings->GetLevels()[0], GetDefaultQualityLevel(3));
    EXPECT_EQ(settings->GetCurrentIndex(), 0);

    struct Row
    {
        int value, expected;
    };
    // Values between two permitted steps go down to the lower one: 3 becomes 2, 7 becomes 4 and 16
    // becomes 8. Whatever is below 2, negative values included, becomes 0.
    const Row kAntiAliasing[] = {{-4, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {7, 4}, {8, 8}, {16, 8}};
    // Cascades and blend weights share these rows because both allow 1, 2 and 4. They round down
    // too, but the floor is 1, so 0 and -1 become 1.
    const Row kOneTwoFour[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {9, 4}};
    for (const Row& row : kAntiAliasing)
    {
        QualitySetting level;
        level.antiAliasing = row.value;
        level.Clamp();
        EXPECT_EQ(level.antiAliasing, row.expected) << row.value;
    }
    for (const Row& row : kOneTwoFour)
    {
        QualitySetting level;
        level.shadowCascades = row.value;
        level.blendWeights = row.value;
        level.Clamp();
        EXPECT_EQ(level.shadowCascades, row.expected) << row.value;
        EXPECT_EQ(level.blendWeights, row.expected) << row.value;
    }

    // Each numeric field starts outside its range, some below and some above, so that both ends of
    // the clamping are covered. The expected values further down are the limits themselves, for
    // example 12 to 10 for textureQuality.
    QualitySetting wild;
    wild.name = "Wild";
    wild.pixelLightCount = -2;
    wild.shadows = 3;
    wild.shadowResolution = 4;
    wild.shadowProjection = -1;
    wild.shadowDistance = -5.0f;
    wild.textureQuality = 12;
    wild.anisotropicTextures = 9;
    wild.vSyncCount = 3;
    wild.lodBias = -1.0f;
    wild.maximumLODLevel = 9;
    wild.softParticles = true;
    wild.particleRaycastBudget = -9;
    wild.Clamp();
    EXPECT_EQ(wild.name, "Wild");
    EXPECT_EQ(wild.pixelLightCount, 0);
    EXPECT_EQ(wild.shadows, 2);
    EXPECT_EQ(wild.shadowResolution, 3);
    EXPECT_EQ(wild.shadowProjection, 0);
    EXPECT_EQ(wild.shadowDistance, 0.0f);
    EXPECT_EQ(wild.textureQuality, 10);
    EXPECT_EQ(wild.anisotropicTextures, 3);
    EXPECT_EQ(wild.vSyncCount, 2);
    EXPECT_EQ(wild.lodBias, 0.0f);
    EXPECT_EQ(wild.maximumLODLevel, 7);
    EXPECT_TRUE(wild.softParticles);
    // The raycast budget has no limits in Clamp, so even a negative number passes through
    // unchanged.
    EXPECT_EQ(wild.particleRaycastBudget, -9);
}

TEST_F(QualitySettingsTest, StoredPreferencePicksTheLevel)
{
    // The separate flag is needed because a stored 0 and an absent preference mean different
    // things: absent gives level 3, while a stored number is clamped to 0..5, so 9 gives 5 and -2
    // gives 0.
    const struct
    {
        bool stored;
        int32_t preference;
        int expected;
    } kCases[] = {{false, 0, 3}, {true, 9, 5}, {true, -2, 0}, {true, 1, 1}, {true, 5, 5}};
    for (const auto& c : kCases)
    {
        // The preference is read while the object is being created. Clearing and setting it must
        // therefore come before NewObject, and the clearing keeps one case from leaking into the
        // next.
        PlayerPrefs::DeleteAll();
        if (c.stored)
            PlayerPrefs::SetInt(kGraphicsQualityPreference, c.preference);
        QualitySettings* settings = NewObject<QualitySettings>();
        EXPECT_EQ(settings->GetCurrentIndex(), c.expected) << c.preference;
        // The logged bias shows that the picked level was also applied, not merely recorded as the
        // index.
        EXPECT_EQ(Log().lodBias, GetDefaultQualityLevel(c.expected).lodBias) << c.preference;
    }
    PlayerPrefs::DeleteAll();
}

TEST_F(QualitySettingsTest, LoadingAnEmptyListRepairsItWithAnError)
{
    // Capturing starts before the load because the error is reported during it.
    ConsoleCapture console;
    Build(R"({ "files": [ { "name": "mainData", "objects": [
        { "id": 1, "class": "QualitySettings", "fields": { "m_CurrentQuality": 2, "m_QualitySettings": [] } } ] } ] })");
    QualitySettings* settings = Load<QualitySettings>("mainData", 1);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->GetLevels().size(), 1u);
    EXPECT_EQ(settings->GetCurrent(), GetDefaultQualityLevel(3));
    EXPECT_EQ(settings->GetCurrentIndex(), 0);
    EXPECT_EQ(console.Count("QualitySettings has no quality levels"), 1);
    // Despite the repair the level is applied just once, and the stored index 2 has already been
    // replaced by 0 at that point.
    EXPECT_EQ(Log().lodCalls, 1);
}

TEST_F(QualitySettingsTest, ApplyingLevelsHandsOnTheirValues)
{
    QualitySettings* settings = NewObject<QualitySettings>();
    // GetShadowDistance and ApplyCurrentQualityLevel take no settings argument, so the object has
    // to be registered in the manager context before they are called. The 40 is the distance of
    // "Good".
    SetManagerInContext(ManagerContext::kQualitySettings, settings);
    EXPECT_EQ(GetShadowDistance(), 40.0f);

    // Expensive changes: only a difference in anti-aliasing or vsync asks for
    // the resolution again.
    settings->m_QualitySettings[2].antiAliasing = 4;
    // The first argument of ApplySettings is the previous level, and the new one is read from
    // m_CurrentQuality, which must be set beforehand. Going from 1 to 2 now differs in
    // anti-aliasing because of the edit above.
    settings->m_CurrentQuality = 2;
    settings->ApplySettings(1, true);
    EXPECT_EQ(Log().reapplyResolutionCalls, 1);
    // The same difference between levels, but with expensive changes turned off, leaves the count
    // at 1.
    settings->ApplySettings(1, false);
    EXPECT_EQ(Log().reapplyResolutionCalls, 1);
    // Levels 0 and 1 agree in anti-aliasing and vsync, so there is nothing to ask for even with
    // expensive changes allowed.
    settings->m_CurrentQuality = 1;
    settings->ApplySettings(0, true);
    EXPECT_EQ(Log().reapplyResolutionCalls, 1);
    settings->m_CurrentQuality = 3;
    settings->ApplySettings(2, true); // vsync 0 -> 1, anti-aliasing 4 -> 0
    EXPECT_EQ(Log().reapplyResolutionCalls, 2);
    settings->ApplySettings(17, true); // no such previous level
    EXPECT_EQ(Log().reapplyResolutionCalls, 2);

    // The stripped LOD level counts only while playing.
    settings->m_CurrentQuality = 0;
    settings->m_StrippedMaximumLODLevel = 2;
    // Level 0 has a maximum LOD level of 0. Outside play that value is passed as it is, and while
    // playing the stripped level 2 wins.
    SetIsPlaying(false);
    ApplyCurrentQualityLevel();
    EXPECT_EQ(Log().lodMaximumLevel, 0);
    SetIsPlaying(true);
    ApplyCurrentQualityLevel();
    EXPECT_EQ(Log().lodMaximumLevel, 2);
    EXPECT_EQ(Log().lodBias, 0.3f);
    // "Fastest" leaves out the top mip level of every texture.
    EXPECT_EQ(Texture::GetSkippedMipLevels(), 1);
    EXPECT_EQ(Texture::GetAnisotropicTexturesMode(), 0);
}
