#pragma once
// Fixed-function render state as plain description records. A caller fills a
// description, asks the device once for the matching state object
// (GfxDevice::CreateBlendState and its three siblings) and later makes that
// object current. Equal descriptions, compared field by field, give the same
// object. The defaults are where the material system starts before applying a
// pass's own settings.
//
// The records have fixed sizes (blend 36, depth 8, stencil 36, raster 12
// bytes) with explicit, always-zero padding, so they can also be copied and
// compared as bytes (command streams, byte-keyed maps).

#include <cstdint>

enum CompareFunction : int32_t
{
    kFuncDisabled = 0, // depth: test off; alpha test: off
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
    kFuncCount = 9,
};

enum BlendMode : int32_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
    kBlendModeCount = 11,
};

// 5..20 are logical operations; back ends that lack them translate, never reject.
enum BlendOp : int32_t
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpLogicalFirst = 5,
    kBlendOpLogicalLast = 20,
    kBlendOpCount = 21,
};

enum StencilOp : int32_t
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
    kStencilOpCount = 8,
};

enum CullMode : int32_t
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
    kCullModeCount = 3,
};

// Bits of GfxBlendDesc::renderTargetWriteMask.
enum ColorWriteMask : int32_t
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15,
};

struct GfxBlendDesc
{
    int32_t srcBlend = kBlendOne;
    int32_t dstBlend = kBlendZero;
    int32_t srcBlendAlpha = kBlendOne;
    int32_t dstBlendAlpha = kBlendZero;
    int32_t blendOp = kBlendOpAdd;
    int32_t blendOpAlpha = kBlendOpAdd;
    int32_t renderTargetWriteMask = kColorWriteAll;
    int32_t alphaTest = kFuncDisabled; // CompareFunction; disabled = no alpha test
    bool alphaToMask = false;
    uint8_t padding[3] = {};

    bool operator==(const GfxBlendDesc&) const = default;
};

struct GfxDepthDesc
{
    bool depthWrite = true;
    uint8_t padding[3] = {};
    int32_t depthFunc = kFuncLess; // CompareFunction; disabled switches the test off

    bool operator==(const GfxDepthDesc&) const = default;
};

struct GfxStencilDesc
{
    bool stencilEnable = false;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t padding = 0;
    int32_t stencilFuncFront = kFuncAlways;
    int32_t stencilPassOpFront = kStencilOpKeep;
    int32_t stencilFailOpFront = kStencilOpKeep;
    int32_t stencilZFailOpFront = kStencilOpKeep;
    int32_t stencilFuncBack = kFuncAlways;
    int32_t stencilPassOpBack = kStencilOpKeep;
    int32_t stencilFailOpBack = kStencilOpKeep;
    int32_t stencilZFailOpBack = kStencilOpKeep;

    bool operator==(const GfxStencilDesc&) const = default;
};

struct GfxRasterDesc
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0; // converted to float when applied
    float slopeScaledDepthBias = 0;

    bool operator==(const GfxRasterDesc&) const = default;
};

static_assert(sizeof(GfxBlendDesc) == 36 && sizeof(GfxDepthDesc) == 8);
static_assert(sizeof(GfxStencilDesc) == 36 && sizeof(GfxRasterDesc) == 12);

// State objects. A device owns the ones it made for its whole life; each starts
// with a copy of its description, and back ends derive from these to append
// their translated values.
struct GfxBlendState
{
    GfxBlendDesc description;
};

struct GfxDepthState
{
    GfxDepthDesc description;
};

struct GfxStencilState
{
    GfxStencilDesc description;
};

struct GfxRasterState
{
    GfxRasterDesc description;
};
