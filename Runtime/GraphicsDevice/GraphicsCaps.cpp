/*
 * Builds the shared capability record at its starting values and restores every field by assigning
 * a freshly constructed one.
 */
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

GraphicsCaps g_GraphicsCaps;

GraphicsCaps::GraphicsCaps()
{
    for (int i = 0; i < kTextureFormatCapsCount; ++i)
        supportsTextureFormat[i] = i <= 14;
    for (int i = 0; i < kRenderTextureFormatCapsCount; ++i)
        supportsRenderTextureFormat[i] = i == 7 || i == 9;
}

void InitGraphicsCaps()
{
    g_GraphicsCaps = GraphicsCaps();
}
