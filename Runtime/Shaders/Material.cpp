/*
 * Keeps a material's saved values, its runtime property sheet and the hashes derived from that
 * sheet in step. BuildProperties is the centre: it drops the old sheet, creates one from the
 * shader, lays the saved values over it and refreshes the hashes. A null m_Properties means that
 * the sheet is built on demand by EnsureProperties. The pass setters then hand the sheet, state
 * hash and keyword set to the shader under a keyword scope. m_PropertiesDirty marks cached display
 * lists as outdated until ClearDisplayListCache drops them.
 */
#include "Runtime/Shaders/Material.h"

#include "Runtime/Shaders/ApplyPass.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/Textures/Texture.h"

#include "Runtime/GraphicsDevice/ThreadSharedObject.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Log/Log.h"

namespace Kelto
{
namespace
{
// The shared materials are remembered by instance ID, not by pointer, so one that has been
// destroyed simply fails to resolve and is made again. 0 means none yet.
int32_t s_DefaultMaterialID = 0;
int32_t s_ShaderlessMaterialID = 0;

Material* ResolveMaterial(int32_t id)
{
    Object* object = id != 0 ? Object::FindByInstanceID(id) : nullptr;
    // The class is checked before the cast, since an ID alone does not prove that the object is a
    // material.
    return object && object->GetClassID() == ClassID::Material ? static_cast<Material*>(object) : nullptr;
}
} // namespace

KELTO_IMPLEMENT_OBJECT(Material)

Material::Material(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Material::~Material()
{
    DeleteProperties();
    ClearDisplayListCache();
}

void Material::DeleteProperties()
{
    // Gives up the material's hold on the sheet. The null left behind is what makes
    // EnsureProperties build a new one.
    if (m_Properties)
        m_Properties->Release();
    m_Properties = nullptr;
}

void Material::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The keyword set must be ready before BuildProperties, which ends in UpdateHashes, where the
    // set enters the shadow hashes.
    BuildShaderKeywordSet();
    DeleteProperties();
    m_PropertiesDirty = true;
    BuildProperties();
}

void Material::ResetToDefaults()
{
    Super::ResetToDefaults();
    // -1 stands for no custom queue, so GetActualRenderQueue asks the shader.
    m_CustomRenderQueue = -1;
    DeleteProperties();
    m_PropertiesDirty = true;
    m_SavedProperties.Clear();
    // With neither its own shader nor the error shader there is nothing to build from, and the
    // sheet stays null.
    if (!ResolveShader() && !Shader::GetErrorShader())
        return;
    BuildShaderKeywordSet();
    BuildProperties();
}

size_t Material::GetMemoryFootprint() const
{
    return Super::GetMemoryFootprint() + (m_Properties ? m_Properties->GetMemorySize() : 0);
}

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    // Runs before anything is written, so that the saved maps also contain defaults not yet
    // merged.
    if constexpr (TransferFunction::IsWriting())
        PrepareSavedPropertiesForWrite();
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The fields follow the base class's data in this order, which fixes the stored layout.
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Material)

void Material::PrepareSavedPropertiesForWrite()
{
    // An existing sheet normally comes from BuildProperties, which has already merged the shader's
    // defaults into the saved values. Only a material without a sheet still needs that step.
    if (m_Properties)
        return;
    Shader* shader = ResolveShader();
    if (shader && shader->GetRuntimeShader() && shader->GetRuntimeShader()->GetPropertyDefaults())
        m_SavedProperties.AddNewShaderProperties(*shader->GetRuntimeShader()->GetPropertyDefaults());
}

Material* Material::CreateObjectFromCode(MemLabel label)
{
    Material* material = KELTO_NEW(Material, kMemBaseObject)(label, kRegisterNow);
    Object::AssignRuntimeInstanceID(material);
    material->ResetToDefaults();
    material->AwakeAfterLoad(AwakeMode(4));
    return material;
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = CreateObjectFromCode();
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    material->m_Shader = &shader;
    // CreateObjectFromCode ran while no shader was assigned, so a sheet it built can only belong
    // to the error shader. This call replaces it with one for the given shader.
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = CreateObjectFromCode();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // The source's saved values are merged before the rebuild, because BuildProperties reads them
    // into the new sheet. Keywords and the custom render queue are not taken over, unlike in
    // GetInstantiatedMaterial.
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, const Object* owner, bool skipWarning)
{
    if (!material)
        material = GetDefaultMaterial();
    if (!material)
        return nullptr;
    const int32_t ownerID = owner ? owner->GetInstanceID() : 0;
    // A material that already belongs to this owner is returned as it is. For owner 42, the first
    // call makes a copy marked 42, and a later call passing that copy returns it without copying
    // again. A null owner counts as ID 0.
    if (material->m_OwnerID == ownerID)
        return material;
    // The message is only logged; the copy is made all the same.
    if (!skipWarning && !GetIsPlaying())
    {
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          ownerID);
    }
    Material* copy = CreateObjectFromCode(material->GetMemoryLabel());
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerID = ownerID;
    // The copy's own sheet was built for no shader: it never serves the copy.
    copy->DeleteProperties();
    if (material->m_Properties)
    {
        // The live sheet is duplicated, not rebuilt, so the copy starts with its current values.
        // The owner is then set to the copy.
        copy->m_Properties = new Shadewright::PropertySheet(*material->m_Properties);
        copy->m_Properties->SetOwnerMaterial(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    // Set and hashes can be copied without recomputing, because shader, sheet and keywords equal
    // the source's. If the source had no sheet, the first EnsureProperties on the copy builds one
    // and computes them.
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_StateHash = material->m_StateHash;
    return copy;
}

Material* Material::GetDefaultMaterial()
{
    if (Material* material = ResolveMaterial(s_DefaultMaterialID))
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    // Falls back in steps: the "Diffuse" shader, then the error shader, then a material with no
    // shader assigned. The result is thus never left null for lack of a shader.
    Shader* shader = mapper ? mapper->FindShader("Diffuse") : nullptr;
    if (!shader)
        shader = Shader::GetErrorShader();
    Material* material = nullptr;
    if (shader)
        material = CreateMaterial(*shader, 13);
    else
    {
        material = CreateObjectFromCode();
        material->SetHideFlags(13);
    }
    s_DefaultMaterialID = material->GetInstanceID();
    return material;
}

Material* Material::GetShaderlessMaterial()
{
    if (Material* material = ResolveMaterial(s_ShaderlessMaterialID))
        return material;
    Material* material = CreateObjectFromCode();
    material->SetHideFlags(13);
    s_ShaderlessMaterialID = material->GetInstanceID();
    return material;
}

void Material::ForgetSharedMaterials()
{
    // Only the IDs are dropped; the materials themselves are not destroyed here. The next request
    // creates new ones.
    s_DefaultMaterialID = 0;
    s_ShaderlessMaterialID = 0;
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    m_SavedProperties = other.m_SavedProperties;
    // The source may not have built its sheet yet, so it is made to do so before the copy; this is
    // why other is not const.
    other.EnsureProperties();
    DeleteProperties();
    if (other.m_Properties)
    {
        m_Properties = new Shadewright::PropertySheet(*other.m_Properties);
        m_Properties->SetOwnerMaterial(this);
    }
    // Display lists recorded with the old values are still cached; the flag makes the next SetPass
    // drop them.
    m_PropertiesDirty = true;
    if (m_Shader.IsNull())
        Shader::GetErrorShader();
    UpdateHashes();
}

void Material::ClearProperties()
{
    // The saved values are kept, so the next EnsureProperties builds the sheet again from them.
    DeleteProperties();
    m_PropertiesDirty = true;
}

Shader* Material::ResolveShader() const { return m_Shader.Dereference(); }

Shader* Material::GetShader() const
{
    Shader* shader = ResolveShader();
    // Falls back to the error shader for drawing and queries. Code that must know the assigned
    // shader itself, such as the hash updates and GetTag, calls ResolveShader instead.
    return shader ? shader : Shader::GetErrorShader();
}

void Material::SetShader(Shader* shader)
{
    if (!shader)
    {
        m_Shader = PPtr<Shader>();
        return;
    }
    // The shader has to be stored first, since BuildProperties reads it. The cached lists go last,
    // as they were recorded for the previous shader.
    m_Shader = shader;
    BuildProperties();
    ClearDisplayListCache();
}

void Material::SetShaderKeywords(const std::vector<std::string>& names)
{
    // The names are kept for serialization and the set for use at run time. Both change together,
    // and the hashes follow because the shadow hashes include the set.
    m_ShaderKeywords = names;
    BuildShaderKeywordSet();
    UpdateHashes();
}

void Material::BuildShaderKeywordSet() { m_ShaderKeywordSet = ::BuildShaderKeywordSet(m_ShaderKeywords); }

int Material::GetActualRenderQueue() const
{
    // A custom queue of 0 counts as set; only negative values fall through to the shader. Without
    // a runtime shader the answer is 2000.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    return shader && shader->GetRuntimeShader() ? shader->GetRuntimeShader()->GetRenderQueue() : 2000;
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    const Shadewright::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    // The count is tested first, because an active subshader can only be asked for when there is
    // one.
    return runtime && runtime->GetSubShaderCount() > 0 ? runtime->GetActiveSubShader().GetPassCount() : 0;
}

std::string Material::GetTag(const std::string& tag, bool activeOnly, const std::string& defaultValue) const
{
    Shader* shader = ResolveShader();
    const Shadewright::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    if (!runtime)
        return defaultValue;
    const int value = runtime->GetTag(GetTagID(tag.c_str()),
                                      activeOnly ? Shadewright::RuntimeShader::kGetTagFromActiveSubShader : 0);
    // -1 means that the shader does not carry the tag; other values are IDs turned back into text.
    return value == -1 ? defaultValue : std::string(GetTagName(value));
}

// --- Sheet and hashes.

void Material::EnsureProperties()
{
    if (!m_Properties)
        BuildProperties();
}

const Shadewright::PropertySheet* Material::GetProperties()
{
    EnsureProperties();
    return m_Properties;
}

void Material::BuildProperties()
{
    DeleteProperties();
    Shader* shader = GetShader();
    const Shadewright::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    // Leaves the sheet null, so code that calls EnsureProperties still has to allow for a null
    // m_Properties.
    if (!runtime)
        return;
    m_Properties = shader->CreatePropertySheet();
    m_Properties->SetOwnerMaterial(this);
    // Defaults go into the saved maps before the assignment, so a newly declared property already
    // has a saved entry when the sheet is filled. The hashes come last because they read the
    // finished sheet.
    if (const Shadewright::PropertySheet* defaults = runtime->GetPropertyDefaults())
        m_SavedProperties.AddNewShaderProperties(*defaults);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    UpdateHashes();
}

void Material::UpdateHashes()
{
    // Reset first, so that a missing shader, sheet or shadow pass leaves 0 and not the hash of an
    // earlier setup.
    m_ShadowCollectorHash = 0;
    m_ShadowCasterHash = 0;
    m_StateHash = 0;
    Shader* shader = ResolveShader();
    Shadewright::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    if (!runtime || !m_Properties)
        return;
    if (Shadewright::Pass* caster = shader->GetShaderShadowCasterPass())
        m_ShadowCasterHash =
            Shadewright::ComputeProgramValuesHash(*caster, m_ShaderKeywordSet, m_Properties, m_ShaderKeywordSet);
    if (Shadewright::Pass* collector = shader->GetShaderShadowCollectorPass())
        m_ShadowCollectorHash =
            Shadewright::ComputeProgramValuesHash(*collector, m_ShaderKeywordSet, m_Properties, m_ShaderKeywordSet);
    m_StateHash = Shadewright::ComputeStateKey(runtime->GetStateProperties(), m_Properties);
    // The states are prepared with the same key and sheet that the pass setters later rely on
    // through m_StateHash, so the two calls belong together.
    Shadewright::PrepareStatesForKey(*runtime, m_StateHash, m_Properties);
}

void Material::UpdateHashesOnPropertyChange(int name)
{
    Shader* shader = ResolveShader();
    Shadewright::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    if (!runtime || !m_Properties)
        return;
    Shadewright::Pass* caster = shader->GetShaderShadowCasterPass();
    // Recomputes just the hashes that depend on name. A property read only by the caster pass
    // changes m_ShadowCasterHash and leaves the other two alone. The sheet must already hold the
    // new value, since the hashes are taken from it.
    if (caster && caster->GetPropertyUse().Contains(name))
        m_ShadowCasterHash =
            Shadewright::ComputeProgramValuesHash(*caster, m_ShaderKeywordSet, m_Properties, m_ShaderKeywordSet);
    Shadewright::Pass* collector = shader->GetShaderShadowCollectorPass();
    if (collector && collector->GetPropertyUse().Contains(name))
        m_ShadowCollectorHash =
            Shadewright::ComputeProgramValuesHash(*collector, m_ShaderKeywordSet, m_Properties, m_ShaderKeywordSet);
    for (int32_t stateName : runtime->GetStateProperties())
    {
        if (stateName == name)
        {
            m_StateHash = Shadewright::ComputeStateKey(runtime->GetStateProperties(), m_Properties);
            Shadewright::PrepareStatesForKey(*runtime, m_StateHash, m_Properties);
            // One match is enough, as the key covers the whole list of state properties.
            break;
        }
    }
}

void Material::ClearDisplayListCache()
{
    for (DisplayListRecord& record : m_DisplayListCache)
    {
        // Taken by reference, so that setting list to null clears the slot in the record and a
        // second call releases nothing twice.
        for (ThreadSharedObject*& list : record.lists)
        {
            if (list)
                list->Release();
            list = nullptr;
        }
        if (record.shadowCaster)
            record.shadowCaster->Release();
        if (record.shadowCollector)
            record.shadowCollector->Release();
        record.shadowCaster = nullptr;
        record.shadowCollector = nullptr;
    }
    // With no cached list left, nothing is outdated any more. SetPass relies on this to avoid
    // clearing on each call.
    m_PropertiesDirty = false;
}

// --- Passes.

const ChannelBindings* Material::SetPass(int pass, int subShader)
{
    // The scope object lives until the function returns, so it spans the ApplyPass call below.
    ShaderKeywordsScope keywords(m_ShaderKeywordSet);
    Shader* shader = GetShader();
    EnsureProperties();
    // Lists recorded before a property change are dropped before the pass is applied.
    if (m_PropertiesDirty)
        ClearDisplayListCache();
    EnsureProperties();
    return shader ? shader->ApplyPass(subShader, pass, m_StateHash, m_Properties, m_ShaderKeywordSet) : nullptr;
}

const ChannelBindings* Material::SetPassWithShader(int pass, Shader* shader, int subShader)
{
    // The material's own shader takes the ordinary path, which also drops outdated display lists.
    // Another shader is applied with this material's sheet, state hash and keywords, and the cache
    // stays untouched.
    if (shader && shader == ResolveShader())
        return SetPass(pass, subShader);
    ShaderKeywordsScope keywords(m_ShaderKeywordSet);
    EnsureProperties();
    return shader ? shader->ApplyPass(subShader, pass, m_StateHash, m_Properties, m_ShaderKeywordSet) : nullptr;
}

const ChannelBindings* Material::ApplyShaderPass(Shadewright::Pass* pass)
{
    ShaderKeywordsScope keywords(m_ShaderKeywordSet);
    EnsureProperties();
    // A null pass yields null bindings, though the sheet has been built by then.
    return pass ? Shadewright::ApplyPass(*pass, m_StateHash, m_Properties, m_ShaderKeywordSet) : nullptr;
}

const ChannelBindings* Material::SetShadowCasterPass(int subShader)
{
    Shader* shader = GetShader();
    // A missing shader is passed on as a null pass, so ApplyShaderPass handles both cases.
    return ApplyShaderPass(shader ? shader->GetShadowCasterPass(subShader) : nullptr);
}

const ChannelBindings* Material::SetShadowCasterPassWithShader(Shader* shader, int subShader)
{
    // The material's own shader is sent through SetShadowCasterPass. A null shader does not fall
    // back to the error shader here and gives null bindings.
    if (shader && shader == ResolveShader())
        return SetShadowCasterPass(subShader);
    return ApplyShaderPass(shader ? shader->GetShadowCasterPass(subShader) : nullptr);
}

const ChannelBindings* Material::SetShadowCollectorPass(int subShader)
{
    Shader* shader = GetShader();
    return ApplyShaderPass(shader ? shader->GetShadowCollectorPass(subShader) : nullptr);
}

const ChannelBindings* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShader)
{
    // Same rule as for the caster: only a shader other than the assigned one is asked for its
    // collector pass directly.
    if (shader && shader == ResolveShader())
        return SetShadowCollectorPass(subShader);
    return ApplyShaderPass(shader ? shader->GetShadowCollectorPass(subShader) : nullptr);
}
} // namespace Kelto
