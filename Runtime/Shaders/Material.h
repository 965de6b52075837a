#pragma once
// Kelto::Material: the asset that binds a shader to property values and
// keywords. Renderers and render loops ask it to apply one pass of its shader
// (or a shadow pass); it hands the pass application its runtime property
// sheet, keywords and state hash. It keeps two forms of its values: the saved
// properties (what is stored and what scripts set, KeltoPropertySheet.h) and
// a runtime sheet built lazily from the shader's defaults and the saved
// values. It also makes the shared internal materials and per-renderer
// copies.
//
// Serialized as "Material" (version 3): the NamedObject part, "m_Shader",
// "m_ShaderKeywords", "m_CustomRenderQueue", "m_SavedProperties".
//
// Main thread only.

#include "Runtime/Shaders/KeltoPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

class Shader;
class ThreadSharedObject;
struct ChannelBindings;

namespace Kelto
{
class Material : public NamedObject
{
    KELTO_DECLARE_OBJECT(Material, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // The display lists recorded for one pass (each held by one reference).
    // No rendering path records them yet; the cache is emptied whenever the
    // material's values or its shader change.
    struct DisplayListRecord
    {
        DynamicArray<ThreadSharedObject*> lists{kMemDynamicArray};
        ThreadSharedObject* shadowCaster = nullptr;
        ThreadSharedObject* shadowCollector = nullptr;
    };

    // No shader, no sheet, custom queue -1, owner 0, nothing saved.
    Material(MemLabel label, ObjectCreationMode mode);
    // Releases the sheet and the display lists.
    ~Material() override;

    // --- Object.
    // Builds the keyword set and (when the shader is loaded) the sheet.
    void AwakeAfterLoad(AwakeMode mode) override;
    // Custom queue -1, saved maps emptied, sheet rebuilt.
    void ResetToDefaults() override;
    size_t GetMemoryFootprint() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Creation.
    // A material made by code: runtime instance ID, reset, woken with mode 4.
    static Material* CreateObjectFromCode(MemLabel label = kMemBaseObject);
    // An internal material for shader (not null) named like it.
    static Material* CreateMaterial(Shader& shader, int hideFlags);
    // Source's name and shader, and the saved values it lacks (keywords and
    // custom queue are not copied).
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    // The copy of material (null: the default material) owned by owner (its
    // instance ID; 0 for no owner). A material that is owner's copy already
    // is returned as it is. Logs the leak error when not playing unless
    // skipWarning.
    static Material* GetInstantiatedMaterial(Material* material, const Object* owner, bool skipWarning);
    // A shared hidden material with the shader "Diffuse" (or the error
    // shader); made again when destroyed.
    static Material* GetDefaultMaterial();
    // A shared hidden material without a shader.
    static Material* GetShaderlessMaterial();
    // Forgets the two shared materials (the objects are not destroyed).
    static void ForgetSharedMaterials();

    // Copies the saved values and the sheet of other.
    void CopyPropertiesFromMaterial(Material& other);
    // Drops the sheet (player shutdown).
    void ClearProperties();

    // --- Shader and keywords.
    // "m_Shader", or the error shader when it does not resolve.
    Shader* GetShader() const;
    // A shader: stored, sheet rebuilt, display lists emptied. Null: only
    // "m_Shader" is cleared.
    void SetShader(Shader* shader);
    void SetShaderKeywords(const std::vector<std::string>& names);
    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    ShaderKeywordSet GetShaderKeywordSet() const { return m_ShaderKeywordSet; }
    void BuildShaderKeywordSet();
    // The custom queue when 0 or more, else the shader's.
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int GetPassCount() const;
    // The value of tag in the active subshader (activeOnly) or the first
    // subshader that has it; defaultValue without shader or tag.
    std::string GetTag(const std::string& tag, bool activeOnly, const std::string& defaultValue) const;

    // --- Passes: each adds the keywords to gShaderKeywords for the call and
    // answers the pass's channel bindings.
    const ChannelBindings* SetPass(int pass, int subShader = 0);
    const ChannelBindings* SetPassWithShader(int pass, Shader* shader, int subShader);
    const ChannelBindings* SetShadowCasterPass(int subShader);
    const ChannelBindings* SetShadowCasterPassWithShader(Shader* shader, int subShader);
    const ChannelBindings* SetShadowCollectorPass(int subShader);
    const ChannelBindings* SetShadowCollectorPassWithShader(Shader* shader, int subShader);

    // --- Properties (name IDs of FastPropertyName).
    void SetFloat(int name, float value);
    void SetColor(int name, const ColorRGBA& color);
    void SetColorIndexed(int name, int component, float value);
    void SetMatrix(int name, const float matrix[16]);
    void SetTexture(int name, Texture* texture);
    void SetTextureOffset(int name, const Vector2f& offset);
    void SetTextureScale(int name, const Vector2f& scale);
    // component 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleOffsetComponent(int name, int component, float value);
    float GetFloat(int name);
    ColorRGBA GetColor(int name);
    Texture* GetTexture(int name);
    bool HasProperty(int name);

    // --- Internal state (other parts of the engine and tests).
    void BuildProperties();
    void UpdateHashes();
    void ClearDisplayListCache();
    // The sheet, built when missing (null while the shader is unloaded).
    const Shadewright::PropertySheet* GetProperties();
    Shadewright::PropertySheet* GetPropertiesIfBuilt() const { return m_Properties; }
    KeltoPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const KeltoPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    std::vector<DisplayListRecord>& GetDisplayListCache() { return m_DisplayListCache; }
    bool IsDirty() const { return m_PropertiesDirty; }
    int32_t GetOwnerID() const { return m_OwnerID; }
    // A renderer copy passes to another renderer that still draws with it.
    void SetOwnerID(int32_t ownerID) { m_OwnerID = ownerID; }
    uint32_t GetStateHash() const { return m_StateHash; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    const PPtr<Shader>& GetShaderReference() const { return m_Shader; }

private:
    void DeleteProperties();
    void EnsureProperties();
    // The shader "m_Shader" names (no error-shader fallback).
    Shader* ResolveShader() const;
    void UpdateHashesOnPropertyChange(int name);
    // The setters' common steps around change (run on the sheet when there
    // is one): sheet ensured, dirty set, hashes updated for name.
    template<class Change>
    void ChangeSheet(int name, Change change);
    void PrepareSavedPropertiesForWrite();
    const ChannelBindings* ApplyShaderPass(Shadewright::Pass* pass);

    PPtr<Shader> m_Shader;
    Shadewright::PropertySheet* m_Properties = nullptr;
    bool m_PropertiesDirty = false;
    std::vector<DisplayListRecord> m_DisplayListCache;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerID = 0;
    KeltoPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet = 0;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateHash = 0;
};
} // namespace Kelto
