#pragma once
// QualitySetting: one named quality level of the quality settings - the
// rendering trade-offs the engine reads while it runs. A new level is the
// "Fastest" default level.

#include <cstdint>
#include <string>

struct QualitySetting
{
    static constexpr const char* kTypeName = "QualitySetting";
    static constexpr bool kMightContainPPtr = false;

    std::string name = "Fastest";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;          // 0 none, 1 hard only, 2 hard and soft
    int32_t shadowResolution = 0; // 0..3
    int32_t shadowProjection = 1; // 0..1
    int32_t shadowCascades = 1;   // 1, 2 or 4
    float shadowDistance = 15.0f;
    int32_t blendWeights = 1;     // bones per vertex: 1, 2 or 4
    int32_t textureQuality = 1;   // master texture limit, 0..10
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;     // multisamples: 0, 2, 4 or 8
    bool softParticles = false;
    bool softVegetation = false;
    int32_t vSyncCount = 0;       // 0..2
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;  // 0..7
    int32_t particleRaycastBudget = 4;

    // Every field but the name, the two soft flags and the ray-cast budget
    // into its range (see QualitySettings::CheckConsistency).
    void Clamp();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool operator==(const QualitySetting&) const = default;
};

// The six default levels, index 0 "Fastest" ... 5 "Fantastic".
inline constexpr int kDefaultQualityLevelCount = 6;
const QualitySetting& GetDefaultQualityLevel(int index);
