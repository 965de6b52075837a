// The one set-up of the asset API tests: every class list of the data
// builder (the real script behaviour among them), the scripting runtime with
// the engine image and the test scripts, a loaded scripting manager, and a
// script asset for the scriptable-object and component test classes.
#include "ScriptingApi/Core/Tests/AssetApiTestClasses.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Tools/DataBuilder/DataBuilderStartup.h"

#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <gtest/gtest.h>

namespace
{
class AssetApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        RegisterObjectsInitCleanup();
        RunInitCallbacks();
        RegisterDataBuilderClassLists();
        RegisterAllClasses();
        InitializeMessageHandlers();
        InitializeManagerContextClassIDs();
        RunClassInitHooks();
        RunClassPostInitHooks();
        BuildMessageHandlers();

        RegisterKeltoEngineImage();
        AssetApiTest::RegisterAssetApiTestImage();
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
        InstallTestScriptingManager();
        CreateScriptAssetForClass(AssetApiTest::Inventory::GetClass());
        CreateScriptAssetForClass(AssetApiTest::Mover::GetClass());
        CreateScriptAssetForClass(KeltoEngine::GUISkin::GetClass());
        RegisterIMGUIInternalCalls();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new AssetApiEnvironment);
} // namespace
