/*
 * Supplies the built-in quality levels, forces a level's values into range and passes a level
 * through the transfer types. The defaults are built once from a table and handed out by
 * reference. Transfer does not call Clamp, so a level just read holds its stored values until a
 * caller clamps it.
 */
#include "Runtime/Player/QualitySetting.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>
#include <array>

namespace
{
// Meta flags of the stored level fields; the player does not interpret them.
constexpr uint32_t kMetaQualityField = 0x800;
constexpr uint32_t kMetaQualityFieldHidden = 0x801;

// Shadow projection and maximum LOD level are the same for each default level and so are not
// parameters. Many neighbouring arguments are plain ints, so two swapped values in a table row
// would still compile.
QualitySetting MakeLevel(const char* name, int pixelLights, int shadows, int shadowResolution, int cascades,
                         float shadowDistance, int blendWeights, int textureQuality, int aniso, int antiAliasing,
                         bool softParticles, bool softVegetation, int vSync, float lodBias, int raycastBudget)
{
    QualitySetting level;
    level.name = name;
    level.pixelLightCount = pixelLights;
    level.shadows = shadows;
    level.shadowResolution = shadowResolution;
    level.shadowProjection = 1;
    level.shadowCascades = cascades;
    level.shadowDistance = shadowDistance;
    level.blendWeights = blendWeights;
    level.textureQuality = textureQuality;
    level.anisotropicTextures = aniso;
    level.antiAliasing = antiAliasing;
    level.softParticles = softParticles;
    level.softVegetation = softVegetation;
    level.vSyncCount = vSync;
    level.lodBias = lodBias;
    level.maximumLODLevel = 0;
    level.particleRaycastBudget = raycastBudget;
    return level;
}

// 1, 2 or 4: below 1 is 1, above 4 is 4, 3 is 2.
int32_t ClampOneTwoFour(int32_t value)
{
    // Rounds down between the ends: -5 gives 1, 3 passes both tests and gives 2, and 7 gives 4.
    if (value <= 1)
        return 1;
    if (value >= 4)
        return 4;
    return 2;
}

// 0, 2, 4 or 8 multisamples.
int32_t ClampAntiAliasing(int32_t value)
{
    // Rounds down to a listed count: 1 gives 0, 3 gives 2, 6 gives 4 and 16 gives 8.
    if (value <= 1)
        return 0;
    if (value < 4)
        return 2;
    if (value < 8)
        return 4;
    return 8;
}
} // namespace

const QualitySetting& GetDefaultQualityLevel(int index)
{
    // Built on the first call and kept until the program ends, so returned references stay valid.
    // The "Fastest" row repeats the member defaults in QualitySetting.h; change both together. If
    // the count grows without a new row, the extra entry silently becomes another default
    // QualitySetting.
    static const std::array<QualitySetting, kDefaultQualityLevelCount> s_Levels = {
        MakeLevel("Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 4),
        MakeLevel("Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 16),
        MakeLevel("Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 64),
        MakeLevel("Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 256),
        MakeLevel("Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 1024),
        MakeLevel("Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 4096),
    };
    // Clamped before the cast, because a negative int would turn into a huge size_t. Index -1
    // gives "Fastest" and 9 gives "Fantastic".
    return s_Levels[size_t(std::clamp(index, 0, kDefaultQualityLevelCount - 1))];
}

void QualitySetting::Clamp()
{
    // Only a lower bound: a large light count is kept.
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = std::clamp(shadows, 0, 2);
    shadowResolution = std::clamp(shadowResolution, 0, 3);
    shadowProjection = std::clamp(shadowProjection, 0, 1);
    shadowCascades = ClampOneTwoFour(shadowCascades);
    // NaN compares false: it stays, as a negative-only clamp would keep it.
    if (shadowDistance < 0.0f)
        shadowDistance = 0.0f;
    blendWeights = ClampOneTwoFour(blendWeights);
    textureQuality = std::clamp(textureQuality, 0, 10);
    anisotropicTextures = std::clamp(anisotropicTextures, 0, 3);
    antiAliasing = ClampAntiAliasing(antiAliasing);
    vSyncCount = std::clamp(vSyncCount, 0, 2);
    // With <=, a negative zero also becomes plain 0.0. NaN compares false and stays, as for
    // shadowDistance.
    if (lodBias <= 0.0f)
        lodBias = 0.0f;
    maximumLODLevel = std::clamp(maximumLODLevel, 0, 7);
}

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // No field below depends on the version, so data of another version takes the same path.
    transfer.SetVersion(2);
    // The order of these calls is the order in the stream. Moving, adding or removing one changes
    // the layout for reading and writing alike, and existing data no longer matches.
    transfer.Transfer(name, "name", kMetaQualityField);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kMetaQualityField);
    transfer.Transfer(shadows, "shadows", kMetaQualityField);
    transfer.Transfer(shadowResolution, "shadowResolution", kMetaQualityField);
    transfer.Transfer(shadowProjection, "shadowProjection", kMetaQualityField);
    transfer.Transfer(shadowCascades, "shadowCascades", kMetaQualityField);
    transfer.Transfer(shadowDistance, "shadowDistance", kMetaQualityField);
    transfer.Transfer(blendWeights, "blendWeights", kMetaQualityField);
    transfer.Transfer(textureQuality, "textureQuality", kMetaQualityField);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kMetaQualityField);
    transfer.Transfer(antiAliasing, "antiAliasing", kMetaQualityField);
    transfer.Transfer(softParticles, "softParticles", kMetaQualityField);
    transfer.Transfer(softVegetation, "softVegetation", kMetaQualityFieldHidden);
    // The two bools before this leave the stream off a word boundary. Aligning here lets
    // vSyncCount start on one; dropping the call would shift the fields after it against stored
    // data.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kMetaQualityField);
    transfer.Transfer(lodBias, "lodBias", kMetaQualityField);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kMetaQualityField);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kMetaQualityField);
    // Ends the level on an aligned offset, so whatever is transferred next starts there.
    transfer.Align();
}

// The template body is visible only in this source file, so other files can link only against the
// transfer types listed here. A new transfer type needs its own line.
template void QualitySetting::Transfer(StreamWriteTransfer&);
template void QualitySetting::Transfer(StreamReadTransfer&);
template void QualitySetting::Transfer(PPtrRemapTransfer&);
template void QualitySetting::Transfer(TypeTreeTransfer&);
