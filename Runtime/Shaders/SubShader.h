#pragma once
// Shadewright::SubShader: one alternative implementation of a shader: its
// passes (shared by reference, Pass.h), tags, level of detail and which
// lighting paths it serves. The runtime shader picks the first subshader the
// device can run and the LOD limit allows (RuntimeShader.h).
//
// Lighting path bits: 1 vertex-lit (a VERTEX pass), 2 vertex-lit with
// lightmaps (VERTEXLM, VERTEXLMRGBM), 4 forward (FORWARDBASE), 8 light
// pre-pass (PREPASSBASE, PREPASSFINAL); only ALWAYS passes give 5.
//
// Main thread only.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>
#include <string>

namespace Shadewright
{
enum RenderPathFlags : int
{
    kPathVertexLit = 1,
    kPathVertexLitLightmaps = 2,
    kPathForward = 4,
    kPathPrePass = 8,
};

class SubShader
{
public:
    SubShader() = default;
    // Releases every pass reference.
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // A subshader sharing source's passes (one more reference each), with its
    // tags, channels, LOD, casts-shadows flag and shadow pass indices; the
    // pass count covers every pass; queue -1, path flags and the other flags 0.
    static SubShader* CloneSubShader(const SubShader& source);

    // Appends pass, taking over the caller's reference; counted when countIt.
    void AddPass(Pass* pass, bool countIt = true);
    // Before all others, with a new reference; the pass count grows by one.
    void InsertPassAtFront(Pass* pass);
    // Appends to target every pass of source named exactly name, each with a
    // new reference, in order; returns how many (not counted by target).
    static int CollectPassesByName(const SubShader& source, const std::string& name, SubShader& target);
    // The first counted pass whose "LIGHTMODE" tag names mode (any case); -1.
    int FindPassWithLightMode(int mode) const;

    // Drops passes the device cannot run; false when the subshader cannot run.
    bool ValidatePasses(const PropertySheet* defaults);
    // Light modes, path flags, shadow passes, shadow casting and queue from
    // the tags.
    void SetupTags();
    // The vertex channels every pass reads.
    void UpdateChannels(const PropertySheet* defaults);
    // Every pass (counted or not) releases its GPU objects.
    void ReleaseGPUResources();

    int GetPassCount() const { return m_PassCount; }
    void SetPassCount(int count) { m_PassCount = count; }
    int GetTotalPassCount() const { return int(m_Passes.size()); }
    Pass* GetPass(int index) const { return m_Passes[size_t(index)]; }
    TagMap& GetTags() { return m_Tags; }
    const TagMap& GetTags() const { return m_Tags; }
    uint32_t GetChannels() const { return m_Channels; }
    DynamicArray<int32_t>& GetPropertyNames() { return m_PropertyNames; }
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    int GetPathFlags() const { return m_PathFlags; }
    bool HasForwardAddPass() const { return m_HasForwardAdd; }
    bool HasForwardAddShadows() const { return m_ForwardAddShadows; }
    bool HasOnlyShadowPasses() const { return m_OnlyShadowPasses; }
    bool CastsShadows() const { return m_CastsShadows; }
    int GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    int GetRenderQueue() const { return m_RenderQueue; }

private:
    void RemovePassAt(int index);
    bool IsShadowLightModeTag(const Pass& pass) const;

    DynamicArray<Pass*> m_Passes{kMemDynamicArray};
    int32_t m_PassCount = 0;
    TagMap m_Tags;
    uint32_t m_Channels = 0;
    DynamicArray<int32_t> m_PropertyNames{kMemDynamicArray};
    int32_t m_LOD = 0;
    int32_t m_PathFlags = 0;
    bool m_HasForwardAdd = false;
    bool m_ForwardAddShadows = false;
    bool m_OnlyShadowPasses = false;
    bool m_CastsShadows = true;
    int32_t m_ShadowCasterPass = -1;
    int32_t m_ShadowCollectorPass = -1;
    int32_t m_RenderQueue = -1;
};

// Render-queue names, any case: "BACKGROUND" 1000, "GEOMETRY" 2000,
// "ALPHATEST" 2450, "TRANSPARENT" 3000, "OVERLAY" 4000, each optionally
// followed by a signed offset ("Transparent+1" 3001). False (queue not
// written) for any other text.
bool ParseRenderQueueName(const char* text, int& queue);
// The "QUEUE" tag of tags into queue; logs "Undefined Queue: '<value>'" and
// returns false (queue unchanged) when its value is no queue name. No tag:
// true, queue unchanged.
bool ParseQueueTag(const TagMap& tags, int& queue);
} // namespace Shadewright
