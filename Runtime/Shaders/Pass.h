#pragma once
// Shadewright::Pass: one rendering pass of a subshader: its render state and
// programs (PassState), fixed-function texture stages, vertex channel
// bindings, name and tags. Passes are shared by reference count between
// subshaders (UsePass, fallbacks). A grab pass copies the screen area of the
// current camera into a texture instead (GrabPass.h).
//
// Light modes (the "LIGHTMODE" tag, any case): 0 "ALWAYS", 1 "VERTEX",
// 2 "VERTEXLM", 3 "VERTEXLMRGBM", 4 "FORWARDBASE", 5 "FORWARDADD",
// 6 "PREPASSBASE", 7 "PREPASSFINAL", 8 "SHADOWCASTER", 9 "SHADOWCOLLECTOR".
//
// Main thread only; the reference count is a plain integer.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/SortedIntSet.h"
#include "Runtime/GraphicsDevice/TextureStage.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>
#include <string>

namespace Shadewright
{
enum LightMode : int
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeCount = 10,
};

// The light mode's name ("ALWAYS" ...); null outside 0..9.
const char* GetLightModeName(int mode);

class Pass
{
public:
    enum Kind : int
    {
        kKindNormal = 0,
        kKindUsePass = 1, // only in parsed form: a built pass of this kind does nothing
        kKindGrabPass = 2,
    };

    // Reference count 1; empty state, reset channel bindings, no stages, no
    // combiners, no tags, the shared grab texture.
    explicit Pass(int kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { ++m_RefCount; }
    // Destroys the pass when the count falls to 0.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Determines and stores the light mode (and the soft-vegetation option)
    // from the tags; logs "Invalid lightMode: " + value for an unknown mode
    // (then 0). Returns the light mode.
    int SetupTags();
    // Whether the device can run the pass; makes its texture combiners on
    // the first success. Prints "WARNING: Shader " and the reason otherwise.
    bool IsSupported(const PropertySheet* defaults);
    // Completes the channel bindings and returns the vertex channels the pass
    // reads.
    uint32_t PrepareChannels(const PropertySheet* defaults);
    // Drops the programs and deletes the texture combiners.
    void ReleaseGPUResources();

    PassState& GetState() { return m_State; }
    const PassState& GetState() const { return m_State; }
    ChannelBindings& GetChannels() { return m_Channels; }
    const ChannelBindings& GetChannels() const { return m_Channels; }
    uint32_t GetProgramChannels() const { return m_ProgramChannels; }
    void AddProgramChannels(uint32_t channels) { m_ProgramChannels |= channels; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    int GetKind() const { return m_Kind; }
    DynamicArray<TextureStage>& GetStages() { return m_Stages; }
    const DynamicArray<TextureStage>& GetStages() const { return m_Stages; }
    TextureCombinersHandle GetCombiners() const { return m_Combiners; }
    // Light mode in bits 16 and up; bit 0 when the pass needs soft vegetation.
    uint32_t GetLightModeWord() const { return m_LightModeWord; }
    int GetLightMode() const { return int(m_LightModeWord >> 16); }
    TagMap& GetTags() { return m_Tags; }
    const TagMap& GetTags() const { return m_Tags; }
    int GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(int nameID) { m_GrabTextureName = nameID; }
    // The properties the pass reads and their value bytes (filled by the builder).
    SortedIntSet& GetPropertyUse() { return m_PropertyUse; }

private:
    // Releases the programs and deletes the texture combiners through the device.
    ~Pass();
    bool HasColorInput() const;

    PassState m_State;
    ChannelBindings m_Channels;
    uint32_t m_ProgramChannels = 0;
    std::string m_Name;
    int32_t m_Kind;
    DynamicArray<TextureStage> m_Stages{kMemDynamicArray};
    TextureCombinersHandle m_Combiners = nullptr;
    int32_t m_RefCount = 1;
    uint32_t m_LightModeWord = 0;
    TagMap m_Tags;
    int32_t m_GrabTextureName = -1;
    SortedIntSet m_PropertyUse;
};

// Whether passes set their own stencil state (on; the light pre-pass loop
// switches it off while it renders with its own).
void SetPassStencilEnabled(bool enabled);
bool IsPassStencilEnabled();
} // namespace Shadewright
