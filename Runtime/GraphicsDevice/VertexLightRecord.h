#pragma once
// One fixed-function light as GfxDevice::SetLight receives it. Positions and
// directions are in world space; the device turns them into view space.

#include <cstdint>

enum VertexLightType : int32_t
{
    kVertexLightSpot = 0,
    kVertexLightDirectional = 1,
    kVertexLightPoint = 2,
};

struct VertexLightRecord
{
    float position[3] = {0, 0, 0};       // the direction for a directional light
    float spotDirection[3] = {0, 0, 1};
    float color[4] = {0, 0, 0, 0};
    float range = 0;
    float quadAtten = 0;                 // quadratic attenuation
    float spotAngle = 0;                 // degrees; 0 or less: no spot cone
    int32_t type = kVertexLightPoint;          // VertexLightType
};
