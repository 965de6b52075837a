#include "Tools/DataBuilder/DataBuilderStartup.h"

#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Audio/AudioClassList.h"
#include "Runtime/IMGUI/IMGUIClassList.h"
#include "Runtime/Meshes/MeshesClassList.h"
#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Particles/Legacy/LegacyParticlesClassList.h"
#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Rendering/RenderingClassList.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Text/TextClassList.h"
#include "Runtime/Text/TextComponentsClassList.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

void RegisterDataBuilderClassLists()
{
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterPlayerManagerClasses();
    RegisterScriptingClasses();
    RegisterPlayerClasses();
    RegisterTextureClasses();
    RegisterMeshesClasses();
    RegisterShaderClasses();
    RegisterRenderingClasses();
    RegisterMeshRenderingClasses();
    RegisterTextClasses();
    RegisterTextComponentsClasses();
    RegisterIMGUIClasses();
    RegisterAnimationClasses();
    RegisterPhysicsClasses();
    RegisterAudioClasses();
    RegisterLegacyParticlesClasses();
    // Last: a test data builder's own classes (none in the product).
    RegisterTestingClassList();
}

void StartDataBuilderEngine()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    InitializeMainThreadMemory();
    RegisterObjectsInitCleanup();
    RegisterFormerFieldNamesInitCleanup();
    RunInitCallbacks();
    RegisterDataBuilderClassLists();
    RegisterAllClasses();
    // The player's order: the classes' init hooks register their message
    // handlers, so the table exists before them and is built after them.
    InitializeMessageHandlers();
    RunClassInitHooks();
    BuildMessageHandlers();
    // A builder that links the game writes script objects: their classes
    // and field layouts come from the running images.
    if (RegisterGameImageFromStartupList())
    {
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("Managed", "Managed", 1, arguments);
        // GUI skins are script objects whose styles live in native records.
        RegisterIMGUIInternalCalls();
        // A scripting manager of the builder's own (in no file) opens the
        // images, so script classes are told from other classes as in the
        // player.
        auto* manager = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(manager);
        manager->ResetToDefaults();
        manager->GetAssemblyNames() = {"KeltoEngine.dll", std::string(kGameImageName) + ".dll"};
        SetManagerInContext(ManagerContext::kAotrunManager, manager);
        manager->AwakeAfterLoad(kAwakePlain);
    }
}

void StopDataBuilderEngine()
{
    CleanupMessageHandlers();
    RunClassCleanupHooks();
    RunCleanupCallbacks();
    CleanupMainThreadMemory();
}
