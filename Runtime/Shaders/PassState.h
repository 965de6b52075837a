#pragma once
// Shadewright::PassState: the render state a pass sets. Every value is a
// float-or-property value (ShaderValues.h), resolved against the property
// sheet in use; the blend, depth, raster and stencil values become device
// state objects, made once per distinct key of property values and cached
// here (entry 0 is made when the pass is built). The programs of the six
// stages are held here with one reference each.
//
// Main thread only.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"
#include "Runtime/GraphicsDevice/ShaderValues.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>

namespace Shadewright
{
class PassState
{
public:
    enum BlendValue : int
    {
        kSrcBlend = 0,
        kDstBlend,
        kSrcBlendAlpha,
        kDstBlendAlpha,
        kBlendOp,
        kBlendOpAlpha,
        kColorWriteMask,
        kAlphaTest,
        kAlphaToMask,
        kBlendValueCount,
    };

    // Comparison, pass, fail and depth-fail operations. Unset when all four
    // are fixed and read 8, 0, 0, 0.
    struct StencilGroup
    {
        FloatValue comparison = FloatValue::Fixed(kFuncAlwaysCode);
        FloatValue pass;
        FloatValue fail;
        FloatValue depthFail;

        static constexpr float kFuncAlwaysCode = 8;
        bool IsUnset() const;
    };

    struct DeviceStates
    {
        uint32_t key;
        GfxBlendState* blend;
        GfxDepthState* depth;
        GfxRasterState* raster;
        GfxStencilState* stencil;
    };

    // Every value (0, no property), colours (0, 0, 0, 1), fog start, end and
    // density 0, 1, 1, fog mode -1 (the scene's), stencil masks 255 and
    // comparisons 8; no programs, an empty cache.
    PassState();
    // Releases the programs.
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Stores program for stage (1 vertex .. 5 domain) with one more reference
    // and returns its vertex channels; null stores nothing (0). An unusable
    // program is not stored and marks the state (HasUnusableProgram).
    uint32_t SetProgram(int stage, Program* program);
    Program* GetProgram(int stage) const { return m_Programs[stage]; }
    // Drops the six programs (each becomes null).
    void ReleasePrograms();
    bool HasUnusableProgram() const { return m_UnusableProgram; }

    // Lists the properties the device-state values read (not -1, not
    // built-in), each once, here and in the shader's list; notes when one of
    // them is not a declared float of the defaults.
    void CollectStateProperties(const PropertySheet* defaults, DynamicArray<int32_t>& shaderStateProperties);
    const DynamicArray<int32_t>& GetStateProperties() const { return m_StateProperties; }
    bool ReadsUndeclaredProperties() const { return m_ReadsUndeclared; }

    // Makes the four device state objects for key, resolved against sheet,
    // unless an entry with key exists.
    void GetOrCreateDeviceStates(uint32_t key, const PropertySheet* sheet);
    // The entry of key, else entry 0; null while the cache is empty.
    const DeviceStates* FindDeviceStates(uint32_t key) const;
    size_t GetDeviceStateCount() const { return m_Cache.size(); }
    // The device can draw with the blend state of entry 0 and every program
    // was usable.
    bool IsStateSupported() const;

    // --- Values (filled by the shader builder).
    FloatValue alphaTestRef;
    FloatValue shininess;
    VectorValue constantColor;
    VectorValue diffuse, ambient, specular, emission;
    FloatValue stencilRef;
    uint8_t lighting = 0;
    uint8_t separateSpecular = 0;
    FloatValue fogStart = FloatValue::Fixed(0);
    FloatValue fogEnd = FloatValue::Fixed(1);
    FloatValue fogDensity = FloatValue::Fixed(1);
    VectorValue fogColor;
    int32_t fogMode = -1;      // -1: the scene's fog mode; 0 off
    int32_t colorMaterial = 0; // ColorMaterialMode
    FloatValue blend[kBlendValueCount];
    FloatValue depthWrite, depthFunc;
    FloatValue cullMode, depthBias, slopeDepthBias;
    FloatValue stencilReadMask = FloatValue::Fixed(255);
    FloatValue stencilWriteMask = FloatValue::Fixed(255);
    StencilGroup stencilBoth, stencilFront, stencilBack;

private:
    Program* m_Programs[kShaderTypeCount] = {};
    bool m_UnusableProgram = false;
    DynamicArray<int32_t> m_StateProperties{kMemDynamicArray};
    bool m_ReadsUndeclared = false;
    DynamicArray<DeviceStates> m_Cache{kMemDynamicArray};
};

// 0 for no names; otherwise the MurmurHash2 (seed 0x9747B28C) of the names'
// float values resolved against sheet, in list order.
uint32_t ComputeStateKey(const DynamicArray<int32_t>& names, const PropertySheet* sheet);
} // namespace Shadewright
