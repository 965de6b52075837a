#pragma once
// GraphicsCaps: the one process-wide record of what the GPU and its driver
// offer. InitGraphicsCaps gives it conservative starting values before any
// device exists; the back end that device creation makes overwrites the
// fields it knows during its construction (then SetGraphicsCapsSwitches), and
// from then on the record is read-only. Written on the thread that constructs
// the device before rendering starts; read without locks afterwards.

#include <cstdint>
#include <string>

enum
{
    kTextureFormatCapsCount = 60,       // texture format codes 0..59
    kRenderTextureFormatCapsCount = 20, // render-texture format codes 0..19
};

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;      // GL_RENDERER, or the Metal device's name
    std::string vendorString;        // GL_VENDOR; "Apple" on Metal
    std::string versionString;       // GL_VERSION; "Metal" on Metal
    std::string fixedVersionString;  // second copy of the version text
    std::string driverVersionString; // driver part of the version text, or "n/a"
    int32_t shaderCapabilityLevel = 20; // 30 on every back end here
    float videoMemoryMB = 16.0f;
    int32_t maxLights = 8;             // fixed-function light limit
    int32_t maxAnisotropy = 1;
    int32_t maxTextureImageUnits = 8;  // usable by programs
    int32_t maxTexCoords = 1;
    int32_t maxTexUnits = 1;           // fixed-function combiner stages
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128; // also the largest render buffer
    int32_t maxColorTargets = 1;        // 1 to 4
    bool hasAnisotropicFilter = false;
    bool hasMipLodBias = false;
    bool hasTextureMaxLevel = false;
    bool hasMultisampling = false;
    bool hasMultisampledRenderTextures = false;
    bool hasBlendMinMax = false;
    bool supportsTextureFormat[kTextureFormatCapsCount];             // starts true for 0..14
    bool supportsRenderTextureFormat[kRenderTextureFormatCapsCount]; // starts true for 7 and 9
    int32_t npotSupport = 0;              // 0 none, 1 restricted, 2 full
    int32_t npotRenderTextureSupport = 0; // the same for render textures
    bool hasSRGBTextures = false;         // sRGB reads and writes
    bool hasRenderToTexture = false;
    bool hasPackedDepthStencil = false;
    bool hasDepthStencilTexture = false;  // packed depth-stencil textures attach as stencil
    bool hasDepthTextures = false;
    bool hasDepthStencilRenderTexture = false; // depth textures together with stencil
    bool hasShadowSamplers = false;            // shadow-comparison samplers
    bool clearDiscardedSurfaces = false;       // discarded surfaces are cleared when next bound
    bool hasTwoSidedStencil = false;
    bool hasVertexHalfFloat = false;
    int32_t maxVertexAttribs = 0;
    int32_t maxVaryingVectors = 0;
    int32_t maxSamples = 0;
    int32_t maxVertexTextureUnits = 0;
    uint32_t maxSamplesQuery = 0; // the GL query that gives maxSamples
    uint32_t halfFloatType = 0;   // GL pixel type of half-float data
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isVivante = false;
    bool hasProgramBinaryCache = false;
    bool usesUniformBuffers = false;
    bool hasDebugMarkers = false;
    bool highpFragmentPrecision = false;
    bool useBufferDataForUpdates = false;
    bool hasAlphaTestQCOM = false;
    bool hasDebugOutput = false;
    bool mapDynamicBuffers = false;
    bool ignoreTinyAlphaGreater = false; // alpha "greater" with reference <= 0.01 counts as off
    bool useClientArraysForDynamic = false;
    bool useClientIndicesForDynamic = false;
    bool hasDepth24 = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasDiscardFramebuffer = false;
    bool hasHalfFloatLinearFilter = false;
    bool hasMultisampleResolveAPPLE = false;
    bool hasMultisampledRenderToTexture = false;
    bool partialColorMaskWorkaround = false;
    bool finishBeforeTextureUpdate = false;
    bool alwaysUseVertexBufferObjects = false;
    bool emulateZeroColorMask = false;
    bool hasNonLinearDepth = false;
    bool hasDrawBuffers = false;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    bool useBufferMapping = false;
    bool hasTransformFeedbackSkinning = false;
    bool canUseUniformBuffersForSkinning = false;
    bool disableDynamicBufferMapping = false;
    bool flushBeforeTransformFeedback = false;

    // --- Switches only other areas read (shader loading, rendering, textures,
    // meshes, fonts). Each back end sets them from one table
    // (SetGraphicsCapsSwitches). The first five start true.
    bool hasFixedFunction = true;           // passes may run without programs
    bool needsToSwizzleVertexColors = true; // vertex colours need converting to device order
    bool hasBlendFactors = true;            // colour factors in destination and source slots
    bool hasSeparateAlphaBlend = true;
    bool hasStencil = true;
    bool hasBlendSub = false;                 // subtract and reverse subtract
    bool hasBlendLogicOps = false;
    bool has3DTextures = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3D = false;
    bool hasMipMappedRenderTextures = false;
    bool hasMultisampleAutoResolve = false;   // multisampled surfaces resolve into their texture by themselves
    bool buggyMipmappedCubemaps = false;      // mip-mapped cube render textures are broken
    bool buggyMipmapped3DTextures = false;    // mip-mapped 3D render textures are broken
    bool buggyDepthStencilForColorRenderTextures = false; // no depth-stencil texture beside a colour render texture
    bool npotCompressedNeedsPowerOfTwo = false; // compressed textures need power-of-two sizes under restricted npot
    bool hasGrabPass = false;                 // a rectangle of the target can be copied into a texture
    bool hasNativeShadowMaps = false;
    bool hasRGBMVertexLightmaps = false;
    bool hasScreenSpaceShadows = false;       // in the forward path
    bool hasShadowCollectorPass = false;
    bool noSoftShadows = false;
    bool avoidFilteredShadowMaps = false;
    bool avoidNativeShadowMapsForSpotLights = false;
    bool forceClearEveryViewport = false;     // clears go to the device even for partial viewports
    bool updateFontTexturesOnCPU = false;
    bool compressTexturesOnLoad = false;
    bool hasPrePassRenderLoop = false;        // light pre-pass support, derived after device creation
};

// The process-wide record.
extern GraphicsCaps g_GraphicsCaps;

// Every field of g_GraphicsCaps back to its starting value.
void InitGraphicsCaps();

// The values of the switches for renderer (8 GLES 2.0, 11 GLES 3.0, 16 Metal),
// from one per-back-end table; a value that depends on the device is derived
// from the fields the back end has already filled (call this after them).
// Another renderer code leaves caps unchanged and returns false.
bool SetGraphicsCapsSwitches(GraphicsCaps& caps, int renderer);
