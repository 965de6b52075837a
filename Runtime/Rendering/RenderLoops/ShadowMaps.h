#pragma once
// Rendering one light's shadow map for the current camera into a temporary
// render texture (directional: up to four splits side by side; spot: one
// perspective map; point: a cube map), with the world-to-shadow-texture
// matrices receivers need. The caller returns the texture to the pool.
// Main thread only.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/MinMaxAABB.h"

#include <vector>

class RenderTexture;
struct ActiveLight;
struct ShadowCaster;
struct ShadowCasterPart;
struct ShadowCullData;

// Null when the receiver bounds are empty, nothing casts, the device cannot
// make the map or it does not fit.
RenderTexture* RenderShadowMap(ShadowCullData& data, const ActiveLight& light, const MinMaxAABB& receiverBounds,
                               Matrix4x4f outMatrices[4]);
// Draws the casters whose split mask has splitIndex into the current
// target, grouped by material state, then mesh, then near to far.
void RenderShadowCasters(int splitIndex, const std::vector<ShadowCaster>& casters,
                         const std::vector<ShadowCasterPart>& parts, const ShadowCullData& data);
// Blurs a screen-space shadow texture (soft shadows): returns the blurred
// texture and releases input; input itself when the blur shader is missing.
RenderTexture* BlurScreenShadows(RenderTexture* input, float cameraFar, float softness, float softnessFade);
// Back to the temporary pool; null does nothing.
void ReleaseShadowMap(RenderTexture* texture);
// "_ShadowOffsets0..3": half a texel of the texture in the four diagonal
// directions (zero for null).
void SetShadowMapOffsets(const RenderTexture* texture);
// The texture as the global "_ShadowMapTexture".
void SetShadowMapTexture(RenderTexture* texture);
