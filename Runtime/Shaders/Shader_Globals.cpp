// The global shader state: the built-in error and clear shaders, the shared
// error form, the queue of shaders whose programs went missing, and the
// passes that unload, re-parse or replace every shader.

#include "Runtime/Shaders/Shader.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/Shader_Local.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Objects/PPtr.h"

#include <algorithm>

namespace ShaderAssetDetail
{
// An instance ID instead of a pointer, resolved anew at each use; 0 means that no error shader is
// remembered.
int32_t s_ErrorShaderID = 0;
// One form used by many shaders. Its address is what tells a shared form from an own one, and
// UnloadDefaultShaders is where it is deleted.
Shadewright::RuntimeShader* s_SharedErrorForm = nullptr;
} // namespace ShaderAssetDetail

using namespace ShaderAssetDetail;

namespace
{
int32_t s_ClearShaderID = 0;
// Holds IDs, since a queued shader may be destroyed before the queue is processed; the same ID may
// be in it more than once.
std::vector<int32_t> s_ShadersToReplace;
ShaderAssetServices s_AssetServices;

Shader* FindBuiltinShader(const char* name)
{
    if (!s_AssetServices.getBuiltinResource)
        return nullptr;
    Object* object = s_AssetServices.getBuiltinResource(ClassID::Shader, name);
    // The class is checked before the cast because the callback returns a plain Object.
    return object && object->GetClassID() == ClassID::Shader ? static_cast<Shader*>(object) : nullptr;
}

Shader* ResolveRemembered(int32_t id)
{
    return id != 0 ? static_cast<Shader*>(DereferenceInstanceID(id, ClassID::Shader)) : nullptr;
}

// Reads the pointer at each call, so the runtime sees null after an unload; nothing is loaded from
// here.
Shadewright::RuntimeShader* ErrorFormForRuntime() { return s_SharedErrorForm; }

void MaterialPropertiesChanged(Kelto::Material* material)
{
    if (material)
        material->UpdateHashes();
}

std::vector<Kelto::Material*> LoadedMaterials();

void ClearAllMaterialProperties()
{
    for (Kelto::Material* material : LoadedMaterials())
        material->ClearProperties();
}

std::vector<Kelto::Material*> LoadedMaterials()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID::Material, &objects, false);
    std::vector<Kelto::Material*> materials;
    for (Object* object : objects)
        materials.push_back(static_cast<Kelto::Material*>(object));
    return materials;
}
} // namespace

const ShaderAssetServices& GetShaderAssetServices() { return s_AssetServices; }
void SetShaderAssetServices(const ShaderAssetServices& services) { s_AssetServices = services; }

Shader* Shader::GetErrorShader()
{
    if (Shader* loaded = ResolveRemembered(s_ErrorShaderID))
        return loaded;
    Shader* shader = FindBuiltinShader("Internal-ErrorShader.shader");
    if (!shader)
    {
        s_ErrorShaderID = 0;
        return nullptr;
    }
    s_ErrorShaderID = shader->GetInstanceID();
    // The first error shader loaded lends its own runtime form, which is shared from then on.
    if (!s_SharedErrorForm)
        s_SharedErrorForm = shader->m_Shader;
    else if (shader->m_Shader != s_SharedErrorForm)
    {
        // An error shader loaded again: shaders may still use the shared form,
        // so it stays and the new copy's own form goes.
        shader->DeleteRuntimeShader();
        shader->m_Shader = s_SharedErrorForm;
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCollectorPass = nullptr;
    }
    return shader;
}

Shader* Shader::GetClearShader()
{
    if (Shader* loaded = ResolveRemembered(s_ClearShaderID))
        return loaded;
    Shader* shader = FindBuiltinShader("Internal-Clear.shader");
    s_ClearShaderID = shader ? shader->GetInstanceID() : 0;
    return shader;
}

void Shader::LoadDefaultShaders() { GetErrorShader(); }

Shadewright::RuntimeShader* Shader::GetSharedErrorForm() { return s_SharedErrorForm; }

void Shader::UnloadDefaultShaders()
{
    Shader* errorShader = s_ErrorShaderID != 0 ? static_cast<Shader*>(Object::FindByInstanceID(s_ErrorShaderID))
                                               : nullptr;
    // Every shader still on the shared form lets it go with it.
    std::vector<Object*> shaders;
    // Detaching comes before the delete: shaders hold the shared form as a raw pointer, which
    // would dangle in each one left out.
    Object::FindObjectsOfType(ClassID::Shader, &shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->m_Shader && shader->m_Shader == s_SharedErrorForm)
        {
            shader->m_Shader = nullptr;
            shader->m_ShadowCasterPass = nullptr;
            shader->m_ShadowCollectorPass = nullptr;
        }
    }
    if (errorShader)
        errorShader->m_Shader = nullptr;
    delete s_SharedErrorForm;
    s_SharedErrorForm = nullptr;
    // With both IDs forgotten, the next GetErrorShader or GetClearShader asks for its built-in
    // resource again.
    s_ErrorShaderID = 0;
    s_ClearShaderID = 0;
}

void Shader::CleanupShaders()
{
    // The shared form is deleted first, while the shader runtime is still up; CleanupShadewright
    // comes last.
    UnloadDefaultShaders();
    // Swapping with an empty vector also releases the storage, which clear() would keep.
    std::vector<int32_t>().swap(s_ShadersToReplace);
    CleanupShadewright();
}

void Shader::UnloadAllShaders(std::vector<int32_t>& ids)
{
    ids.clear();
    Object::FindInstanceIDsOfType(ClassID::Shader, &ids, false);
    for (int32_t id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::FindByInstanceID(id));
        // Shaders on the shared form keep it and are not marked unloaded. Their IDs stay in the
        // list all the same, so ReparseShaders gives their text another try.
        if (!shader || shader->m_Shader == s_SharedErrorForm)
            continue;
        shader->DeleteRuntimeShader();
        // The shadow passes belong to the form just deleted, so the pointers must go with it.
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCollectorPass = nullptr;
        shader->m_Unloaded = true;
    }
    ClearMaterialDisplayListCaches();
}

void Shader::ReparseShaders(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
    {
        Shader* shader = ResolveRemembered(id);
        // The error shader keeps its form because the others share it; an ID that no longer
        // resolves is passed over.
        if (!shader || shader->GetInstanceID() == s_ErrorShaderID)
            continue;
        shader->Parse(shader->m_Script.data(), shader->m_Script.size());
        // Has to follow Parse, since the passes are looked up in the new runtime form.
        shader->FindShadowPasses();
    }
    // Waits until the whole list is done, so no material computes its hashes while a shader's turn
    // is still to come.
    for (Kelto::Material* material : LoadedMaterials())
        material->UpdateHashes();
}

void Shader::ReloadAllShaders()
{
    std::vector<int32_t> ids;
    UnloadAllShaders(ids);
    ReparseShaders(ids);
}

void ClearMaterialDisplayListCaches()
{
    for (Kelto::Material* material : LoadedMaterials())
        material->ClearDisplayListCache();
}

void RecordShaderWithMissingProgram(const Shader* shader)
{
    // The swap is put off, so the caller's runtime form stays in place until the queue is
    // processed. The 0 of a null shader resolves to nothing there and is skipped.
    s_ShadersToReplace.push_back(shader ? shader->GetInstanceID() : 0);
}

void ReplaceShadersWithMissingPrograms()
{
    if (s_ShadersToReplace.empty())
        return;
    for (int32_t id : s_ShadersToReplace)
    {
        Shader* shader = ResolveRemembered(id);
        // The second test makes duplicates harmless: with the queue 7, 0, 7 the first entry moves
        // shader 7 to the shared form, the 0 resolves to null, and the last entry finds the shared
        // form already in place.
        if (!shader || shader->GetRuntimeShader() == s_SharedErrorForm)
            continue;
        shader->ReplaceWithErrorForm();
    }
    std::vector<int32_t>().swap(s_ShadersToReplace);
    ClearMaterialDisplayListCaches();
}

void Shader::ReplaceWithErrorForm()
{
    DeleteRuntimeShader();
    // Without a loaded error shader the shared form is null, and the shader is then left with no
    // runtime form.
    m_Shader = s_SharedErrorForm;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

void InstallShaderAssetServices()
{
    // The table is read, changed and written back whole, so entries that other areas have already
    // filled survive. The player's table below is handled the same way.
    ShaderRuntimeServices runtime = GetShaderRuntimeServices();
    runtime.getErrorShader = &ErrorFormForRuntime;
    runtime.materialPropertiesChanged = &MaterialPropertiesChanged;
    SetShaderRuntimeServices(runtime);

    PlayerServices player = GetPlayerServices();
    player.loadErrorShader = &Shader::LoadDefaultShaders;
    player.processQueuedShaderResets = &ReplaceShadersWithMissingPrograms;
    player.cleanupShaders = &Shader::CleanupShaders;
    player.releaseMaterialGPUResources = &ClearAllMaterialProperties;
    SetPlayerServices(player);
}
