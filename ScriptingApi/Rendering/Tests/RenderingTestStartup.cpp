/*
 * Starts the engine for rendering API tests in two steps and clears away what a test made. The
 * engine step registers the native classes and installs the shader services, and the scripting
 * step then loads the managed assemblies. Clean-up rests on instance IDs: a caller takes a list of
 * the live ones, and later everything outside that list is destroyed.
 */
#include "ScriptingApi/Rendering/Tests/RenderingTestStartup.h"

#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"
#include "Runtime/Scripting/RenderingBindings/RenderingBindings.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Text/TextClassList.h"
#include "Runtime/Text/TextComponentsClassList.h"
#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

#include <algorithm>

namespace
{
void (*s_MoreClasses)() = nullptr;
}

void StartRenderingApiEngine(void (*moreClasses)())
{
    // The start-up lambda captures nothing, so the extra registration reaches it through this
    // pointer, which must be set before StartRenderingEngine runs.
    s_MoreClasses = moreClasses;
    InstallTextureShaderServices();
    InstallShaderAssetServices();
    StartRenderingEngine([] {
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterMeshRenderingClasses();
        RegisterScriptingClasses();
        RegisterPlayerManagerClasses();
        RegisterTextClasses();
        RegisterTextComponentsClasses();
        if (s_MoreClasses)
            s_MoreClasses();
    });
    InitializeShadewright();
}

void StartRenderingApiScripting(const std::vector<std::string>& assemblies)
{
    RegisterKeltoEngineImage();
    const char* const arguments[] = {""};
    InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    RegisterRenderingInternalCalls();
    InstallTestScriptingManager(assemblies);
    SetIsPlaying(true);
}

std::vector<int32_t> LiveInstanceIDs()
{
    std::vector<int32_t> ids;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { ids.push_back(instanceID); });
    return ids;
}

void DestroyObjectsNotIn(const std::vector<int32_t>& kept)
{
    std::vector<int32_t> made;
    // LiveInstanceIDs returns a finished copy, so nothing is destroyed while the ID map is being
    // walked. With kept {1, 2} and live {1, 2, 7}, made becomes {7}.
    for (int32_t instanceID : LiveInstanceIDs())
        if (std::find(kept.begin(), kept.end(), instanceID) == kept.end())
            made.push_back(instanceID);
    // IDs are looked up again at each step because destroying one object can take others in the
    // list with it; a pointer saved earlier could dangle.
    for (int32_t instanceID : made)
        if (Object* object = Object::FindByInstanceID(instanceID); object && object->GetClassID() == ClassID::GameObject)
            Kelto::DestroyObjectChecked(object, false);
    for (int32_t instanceID : made)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
}
