#pragma once
// Shader: the asset that holds one shader's source in the Shadewright
// language (its script text) and, once parsed, its runtime form. Loading or
// setting the text parses it; a text that cannot be used is repaired with the
// shared error form (the error shader's runtime form) and two console lines.
// The static part owns the global shader state: the built-in error and clear
// shaders, the shared error form and the list of shaders whose programs went
// missing.
//
// Serialized as "Shader": the TextAsset part, "m_Dependencies" (the shaders
// it falls back to or takes passes from), "m_ShaderIsBaked" (then those are
// looked up only in "m_Dependencies"), aligned.
//
// Main thread only, except AwakeAfterThreadedLoad (the loading thread, under
// the persistent manager's lock; it touches only this object).

#include "Runtime/Objects/TextAsset.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>
#include <string>
#include <vector>

struct ChannelBindings;

class Shader : public TextAsset
{
    KELTO_DECLARE_OBJECT(Shader, TextAsset)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Makes sure the shader runtime is initialised; the runtime form is the
    // shared error form (null before the error shader exists). Unless made
    // on a loading thread, looks up its shadow passes.
    Shader(MemLabel label, ObjectCreationMode mode);
    // Deletes an own runtime form; the error shader clears the global
    // error-shader pointer (the shared form stays).
    ~Shader() override;

    // --- Object.
    // Releases the GPU objects of an own runtime form; true.
    bool CleanupBeforeDestroy() override;
    // Parses the text and finds the shadow passes.
    void AwakeAfterLoad(AwakeMode mode) override;
    // A shader still on the shared error form lets it go (runtime null,
    // unloaded) until the main thread parses it.
    void AwakeAfterThreadedLoad() override;

    // --- TextAsset.
    // Stores the text, parses it and finds the shadow passes; answers
    // IsSupported.
    bool SetScriptText(const std::string& text, bool flag) override;
    using TextAsset::SetScriptText;
    bool SetScript(const std::string& text) { return SetScriptText(text, false); }
    // The name the source declares, as the parser left it.
    std::string GetScriptClassName() const override { return m_ShaderName; }
    const std::string& GetShaderName() const { return m_ShaderName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Queries.
    // The runtime form is not the shared error form (the error shader: false).
    bool IsSupported() const;
    // The runtime form; null while unloaded.
    Shadewright::RuntimeShader* GetRuntimeShader() const { return m_Shader; }
    // A new sheet with the runtime form's defaults; the caller owns it (one
    // reference). An empty sheet without a runtime form.
    Shadewright::PropertySheet* CreatePropertySheet() const;
    // Applies pass p of subshader s; the pass's vertex channel bindings (null
    // for a pass that draws nothing, or an index out of range).
    const ChannelBindings* ApplyPass(int subShader, int pass, uint32_t stateHash,
                                     const Shadewright::PropertySheet* sheet, uint64_t keywords = 0) const;
    int GetActiveSubShaderIndex() const;
    // Subshader s's own shadow-caster pass when it has one, the shader-wide
    // one when its index is negative; null when subshader s casts no shadows.
    Shadewright::Pass* GetShadowCasterPass(int subShader) const;
    Shadewright::Pass* GetShadowCollectorPass(int subShader) const;
    // The shader-wide shadow passes (first pass of each light mode).
    Shadewright::Pass* GetShaderShadowCasterPass() const { return m_ShadowCasterPass; }
    Shadewright::Pass* GetShaderShadowCollectorPass() const { return m_ShadowCollectorPass; }
    // The first subshader whose tags hold tag with value (tag IDs); -1.
    int GetSubShaderWithTagValue(int tagID, int valueID) const;
    // The shader named by dependency key of the runtime form; null when the
    // key is absent or names an empty shader name.
    Shader* GetDependency(const std::string& key) const;

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    const std::vector<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool IsUnloaded() const { return m_Unloaded; }
    // True while its own parse runs: lookups treat it as not found.
    bool IsBeingParsed() const { return m_BeingParsed; }

    // --- Parsing.
    // Compiles text into a new runtime form (see the .cpp for the repairs).
    // Without a graphics device the shader is left unloaded instead, to be
    // parsed by ParseIfUnloaded or ReparseShaders once there is one.
    void Parse(const char* text, size_t length);
    // Looks up the shadow-caster and shadow-collector passes.
    void FindShadowPasses();
    // Parses again after an unload, keeping the parser's current shader name.
    void ParseIfUnloaded();

    // --- Global shader state.
    // The built-in "Internal-ErrorShader.shader" (its runtime form becomes the
    // shared error form) and "Internal-Clear.shader"; null when the resource
    // is missing (asked again next time).
    static Shader* GetErrorShader();
    static Shader* GetClearShader();
    static void LoadDefaultShaders();
    // The shared error form; null before the error shader was loaded.
    static Shadewright::RuntimeShader* GetSharedErrorForm();
    // Deletes the shared error form and detaches it from the error shader.
    static void UnloadDefaultShaders();
    // UnloadDefaultShaders, then the shader runtime's clean-up.
    static void CleanupShaders();

    // Drops every own runtime form (ids: the shaders, filled here) and every
    // material's display lists.
    static void UnloadAllShaders(std::vector<int32_t>& ids);
    // Parses the shaders of ids again (the error shader excepted); every
    // material recomputes its hashes.
    static void ReparseShaders(const std::vector<int32_t>& ids);
    static void ReloadAllShaders();

    // Drops an own runtime form for the shared error form (no shadow passes).
    void ReplaceWithErrorForm();

private:
    friend class ShaderAssetFinder;
    void DeleteRuntimeShader();
    // The pass of the first subshader with a pass whose "LIGHTMODE" names
    // mode (any case).
    static Shadewright::Pass* FindPassWithLightMode(const Shadewright::RuntimeShader& shader, int mode);

    Shadewright::RuntimeShader* m_Shader = nullptr;
    Shadewright::Pass* m_ShadowCasterPass = nullptr;
    Shadewright::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_Unloaded = false;
    bool m_BeingParsed = false;
};

// Every loaded material empties its display-list cache.
void ClearMaterialDisplayListCaches();
// Queues shader (null: ID 0) for the error shader at the next
// ReplaceShadersWithMissingPrograms.
void RecordShaderWithMissingProgram(const Shader* shader);
// Puts each queued shader on the shared error form (once), then empties the
// queue and every material's display lists; nothing at all when the queue is
// empty. Run once a frame and after each camera.
void ReplaceShadersWithMissingPrograms();
