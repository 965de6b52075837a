#pragma once
// Shadewright::RuntimeShader: the built form of one shader asset: its
// subshaders in order of preference, the defaults of its declared properties,
// its fallback and dependency names and, after PostLoadSetup, the active
// subshader, the subshader of each lighting path, the render queue and the
// projector flag. Made by the shader builder, owned by its Shader asset.
//
// Main thread only.

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ShaderFinder;

namespace Shadewright
{
class RuntimeShader
{
public:
    enum : int
    {
        kPathCount = 4, // lighting path bits 0..3 (SubShader.h)
        kGetTagFromActiveSubShader = 1,
    };

    // No subshaders, active subshader 0, queue 2000, maximum LOD -1, no
    // property defaults.
    RuntimeShader();
    // Releases the property defaults and destroys the subshaders.
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // Every pass of every subshader releases its GPU objects (before the
    // asset is deleted).
    void ReleaseGPUResources();
    // flags bit 0: the value ID of tag in the active subshader; else from the
    // first subshader that has it. -1 when none.
    int GetTag(int tagID, int flags) const;
    // The shader name of the first dependency named name (exact); null none.
    const char* FindDependency(const std::string& name) const;
    // The subshader's own queue, or the shader's when it has none.
    int GetSubShaderRenderQueue(int index) const;
    // A new sheet copied from the property defaults (a material's first sheet).
    PropertySheet* MakeProperties() const;

    // After a build: tags, the active subshader and the lighting paths within
    // the maximum LOD, queue and projector flag.
    void PostLoadSetup();
    // Appends clones of the fallback shader's subshaders (the name quoted in
    // "Shader '%s': fallback shader '%s' not found\n" when there is none).
    void AddFallbackSubShaders(ShaderFinder& finder);
    // Looks the dependencies up, removes the subshaders the device cannot run,
    // and prepares the channels and state properties of the others.
    void ResolveDependenciesAndPrepare(ShaderFinder& finder);

    // --- Contents (filled by the builder).
    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[size_t(index)]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[size_t(m_ActiveSubShader)]; }
    // The subshader of lighting path bit path (0..3), -1 when none serves it.
    int GetPathSubShader(int path) const { return m_PathSubShader[path]; }
    int GetRenderQueue() const { return m_RenderQueue; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int lod) { m_MaximumLOD = lod; }
    bool IgnoresProjector() const { return m_IgnoreProjector; }
    DynamicArray<int32_t>& GetStateProperties() { return m_StateProperties; }
    const DynamicArray<int32_t>& GetStateProperties() const { return m_StateProperties; }
    PropertySheet* GetPropertyDefaults() const { return m_Defaults; }
    // Takes over the caller's reference (null allowed); releases the old one.
    void SetPropertyDefaults(PropertySheet* sheet);

    std::string customEditorName;
    std::string fallbackName;
    // (dependency name, shader name)
    std::vector<std::pair<std::string, std::string>> dependencies;

private:
    std::vector<SubShader*> m_SubShaders;
    int32_t m_PathSubShader[kPathCount] = {-1, -1, -1, -1};
    int32_t m_ActiveSubShader = 0;
    int32_t m_RenderQueue = 2000;
    int32_t m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    DynamicArray<int32_t> m_StateProperties{kMemDynamicArray};
    PropertySheet* m_Defaults = nullptr;
};

// Makes the device state objects of key, resolved against sheet, in every
// counted pass of every subshader (a material's values changed).
void PrepareStatesForKey(RuntimeShader& shader, uint32_t key, const PropertySheet* sheet);
} // namespace Shadewright
