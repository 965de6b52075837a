// The switches of GraphicsCaps that only other areas read, per back end. A
// value the back end's own description states is taken as stated; any other
// switch is true exactly when the back end implements the feature.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

namespace
{
struct SwitchValue
{
    bool constant;
    bool GraphicsCaps::*from; // when set: a copy of this field
};

constexpr SwitchValue F{false, nullptr};
constexpr SwitchValue T{true, nullptr};
constexpr SwitchValue From(bool GraphicsCaps::*field)
{
    return SwitchValue{false, field};
}

struct SwitchRow
{
    bool GraphicsCaps::*field;
    SwitchValue gles20;
    SwitchValue gles30;
    SwitchValue metal;
};

// clang-format off
const SwitchRow kSwitches[] = {
    // field                                                     GLES 2.0  GLES 3.0  Metal
    // Every back end generates fixed-function programs.
    {&GraphicsCaps::hasFixedFunction,                            T,        T,        T},
    // Vertex colours are already in device order on every back end.
    {&GraphicsCaps::needsToSwizzleVertexColors,                  F,        F,        F},
    {&GraphicsCaps::hasBlendFactors,                             T,        T,        T},
    {&GraphicsCaps::hasSeparateAlphaBlend,                       T,        T,        T},
    {&GraphicsCaps::hasStencil,                                  T,        T,        T},
    {&GraphicsCaps::hasBlendSub,                                 T,        T,        T},
    // GLES translates operations 0..4 only; Metal maps logical ones to add.
    {&GraphicsCaps::hasBlendLogicOps,                            F,        F,        F},
    {&GraphicsCaps::has3DTextures,                               F,        T,        T},
    {&GraphicsCaps::hasRenderToCubemap,                          T,        T,        T},
    {&GraphicsCaps::hasRenderTo3D,                               F,        F,        F},
    {&GraphicsCaps::hasMipMappedRenderTextures,                  T,        T,        T},
    // GLES 2.0 resolves by itself only through implicit multisampled
    // rendering into textures; GLES 3.0 resolves by blit; Metal stores with
    // a resolve texture.
    {&GraphicsCaps::hasMultisampleAutoResolve,
        From(&GraphicsCaps::hasMultisampledRenderToTexture),              F,        T},
    {&GraphicsCaps::buggyMipmappedCubemaps,                      F,        F,        F},
    {&GraphicsCaps::buggyMipmapped3DTextures,                    F,        F,        F},
    {&GraphicsCaps::buggyDepthStencilForColorRenderTextures,     F,        F,        F},
    // Only GLES 2.0 can have restricted non-power-of-two support.
    {&GraphicsCaps::npotCompressedNeedsPowerOfTwo,               T,        F,        F},
    {&GraphicsCaps::hasGrabPass,                                 T,        T,        T},
    // GLES 2.0 has native shadow maps with the shadow-sampler extension.
    {&GraphicsCaps::hasNativeShadowMaps,
        From(&GraphicsCaps::hasShadowSamplers),                           T,        T},
    {&GraphicsCaps::hasRGBMVertexLightmaps,                      F,        F,        F},
    {&GraphicsCaps::hasScreenSpaceShadows,                       F,        F,        F},
    {&GraphicsCaps::hasShadowCollectorPass,                      F,        F,        F},
    {&GraphicsCaps::noSoftShadows,                               T,        F,        F},
    {&GraphicsCaps::avoidFilteredShadowMaps,                     F,        F,        F},
    {&GraphicsCaps::avoidNativeShadowMapsForSpotLights,          F,        F,        F},
    {&GraphicsCaps::forceClearEveryViewport,                     F,        F,        F},
    {&GraphicsCaps::updateFontTexturesOnCPU,                     F,        F,        F},
    {&GraphicsCaps::compressTexturesOnLoad,                      F,        F,        F},
};
// clang-format on

bool Resolve(const GraphicsCaps& caps, const SwitchValue& value)
{
    return value.from ? caps.*value.from : value.constant;
}
} // namespace

bool SetGraphicsCapsSwitches(GraphicsCaps& caps, int renderer)
{
    SwitchValue SwitchRow::*column = nullptr;
    switch (renderer)
    {
    case kGfxRendererGLES20:
        column = &SwitchRow::gles20;
        break;
    case kGfxRendererGLES30:
        column = &SwitchRow::gles30;
        break;
    case kGfxRendererMetal:
        column = &SwitchRow::metal;
        break;
    default:
        return false;
    }
    for (const SwitchRow& row : kSwitches)
        caps.*row.field = Resolve(caps, row.*column);
    return true;
}
