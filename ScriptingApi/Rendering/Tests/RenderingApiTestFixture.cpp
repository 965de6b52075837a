/*
 * Boots one engine for the whole test process and wipes what each test leaves behind. A global
 * gtest environment, registered during static initialization, starts the device, scripting, tags
 * and web requests before the first test runs. Each test then notes the instance IDs that already
 * exist, and its tear-down destroys whatever has appeared since, so objects made at start-up
 * survive from test to test. The other helpers cross between native objects and managed wrappers,
 * and turn exceptions into text that can be compared.
 */
#include "ScriptingApi/Rendering/Tests/RenderingApiTestFixture.h"

#include "ScriptingApi/Rendering/Tests/NullDeviceStartup.h"

#include "Platform/Aotrun/Aotrun.h"
#include "ScriptingApi/KeltoEngineImage.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/PlatformServices/iPhoneWWW.h"
#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"
#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/RenderingBindings/RenderingBindings.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Text/TextClassList.h"
#include "Runtime/Text/TextComponentsClassList.h"
#include "Runtime/Particles/Legacy/LegacyParticlesClassList.h"
#include "Runtime/Scripting/ParticlesBindings/ParticlesBindings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagsAndLayers.h"

#include <algorithm>
#include <memory>

namespace
{
RecordingNullGfxDevice* s_Device = nullptr;

class RenderingApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The particle classes go in as moreClasses, so they are registered as part of the
        // engine's start and before scripting comes up.
        s_Device = StartRenderingApiEngineOnNullDevice(&RegisterLegacyParticlesClasses);

        StartRenderingApiScripting({"KeltoEngine.dll"});
        RegisterParticlesInternalCalls();
        RegisterTag(0, "Untagged");
        // The main camera test tags its object by this index, 5, so the two have to stay in step.
        RegisterTag(5, "MainCamera");
        InstallIPhoneWWW();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new RenderingApiEnvironment);
} // namespace

// A derived fixture has to call this before it makes objects: an ID present at this point counts
// as kept and is not destroyed by TearDown.
void RenderingApiTest::SetUp()
{
    m_KeptIDs.clear();
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { m_KeptIDs.push_back(instanceID); });
}

void RenderingApiTest::TearDown()
{
    // What the test made: game objects first (their components go with them).
    std::vector<int32_t> made;
    // IDs are gathered first and destroyed afterwards, because destroying an object changes the
    // map being walked.
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) {
        if (std::find(m_KeptIDs.begin(), m_KeptIDs.end(), instanceID) == m_KeptIDs.end())
            made.push_back(instanceID);
    });
    // Each ID is looked up again, since an earlier destruction may have taken this object with it.
    for (int32_t instanceID : made)
        if (auto* gameObject = dynamic_cast<Kelto::GameObject*>(Object::FindByInstanceID(instanceID)))
            Kelto::DestroyObjectChecked(gameObject, false);
    // The second pass takes leftovers such as meshes, materials and textures. Components are
    // passed over because their game object is what destroys them.
    for (int32_t instanceID : made)
        if (Object* object = Object::FindByInstanceID(instanceID))
            if (!IsDerivedFrom(object->GetClassID(), ClassID::Component))
                DestroySingleObject(object);
}

Kelto::GameObject& RenderingApiTest::MakeObject(const char* name, std::initializer_list<const char*> components)
{
    return *Kelto::CreateGameObject(name, components);
}

System::Object* RenderingApiTest::WrapperOf(Object* object) { return GetOrCreateScriptingWrapper(object); }

Object* RenderingApiTest::NativeOf(System::Object* wrapper) { return GetCachedPtrFromScriptingObject(wrapper); }

// Derived classes match too: asking for ClassID::Renderer finds a MeshRenderer.
Object* RenderingApiTest::ComponentOf(Kelto::GameObject& gameObject, int32_t classID)
{
    return reinterpret_cast<Object*>(gameObject.QueryComponentDerivedFrom(classID));
}

// A null message becomes "<null>", while an empty one leaves nothing after the colon, as in
// "NullReferenceException: ".
std::string RenderingApiTest::DescribeException(System::Exception* exception)
{
    const char* name = GetScriptingClassName(GetScriptingObjectClass(exception));
    Aotrun::Ref<System::String> message = exception->get_Message();
    return std::string(name) + ": " + (message ? message->ToUtf8() : std::string("<null>"));
}
