/*
 * Renders no shadow map: RenderShadowMap returns null, the size is 0 x 0, releasing and binding do
 * nothing.
 */
#include "Runtime/Rendering/Shadows/ShadowMaps.h"

RenderTexture* RenderShadowMap(ShadowCullData&, const ActiveLight&, const MinMaxAABB&, Matrix4x4f[4]) { return nullptr; }

void ReleaseShadowMap(RenderTexture*) {}

void GetShadowMapSize(const RenderTexture*, int& width, int& height)
{
    width = 0;
    height = 0;
}

void SetShadowMapTexture(RenderTexture*) {}
