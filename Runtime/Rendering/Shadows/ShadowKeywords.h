#pragma once
// The receiving side of shadows: the global shadow keywords, whether the
// device can do shadows and soft shadows, the fade and split values for the
// receivers' shaders, and the screen-space blur of collected soft shadows.
// Main thread only.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector4f.h"

class Camera;

// "SHADOWS_OFF" on, the six other shadow keywords off.
void SetNoShadowsKeywords();
// lightType 0 spot, 1 directional, 2 point; shadowType 0 none, 1 hard, 2 soft.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed);
bool AreShadowsSupported();
bool AreSoftShadowsEnabled();

// The shadow data vector ("_LightShadowData": 1 - strength, fade terms) and
// (fade centre, 1 when the fade sphere is used); returns whether it is.
bool ComputeShadowFadeParams(Camera& camera, float strength, Vector4f& shadowData, Vector4f& fadeCenterAndType);
// Splits 1-3 of the matrices, the split distances and spheres (centre,
// squared radius) into the device's built-in values.
void SetShadowSplitParams(const Matrix4x4f matrices[4], const float splitDistances[5], const Vector4f splitSpheres[4]);

// The blur radius scale of a viewport: (width / 640) x (height / 480) in [1, 2].
float GetShadowBlurScale(float viewportWidth, float viewportHeight);
