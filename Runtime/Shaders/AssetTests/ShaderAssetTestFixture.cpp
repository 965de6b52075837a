/*
 * Builds and takes down the surroundings a shader-asset test runs in. SetUp makes a recording
 * device and passes it to Start, which brings up the object model, registers the classes, swaps in
 * test services and starts the shader system; Stop destroys the objects first and then puts the
 * saved services back. The built-in shader table and the colour space are static, since the
 * service callbacks read them without a fixture at hand. Start resets both, and tests change them
 * in between.
 */
#include "Runtime/Shaders/AssetTests/ShaderAssetTestFixture.h"

#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Threads/Thread.h"

#include <vector>

std::map<std::string, Shader*> ShaderAssetTest::s_Builtins;
int ShaderAssetTest::s_ColorSpace = 0;

namespace
{
// Gives null for a class other than Shader and for a name not in the table, so a test has no error
// shader until it registers one.
Object* FindTestBuiltin(int32_t classID, const char* name)
{
    auto it = ShaderAssetTest::s_Builtins.find(name);
    return classID == ClassID::Shader && it != ShaderAssetTest::s_Builtins.end() ? it->second : nullptr;
}

int TestColorSpace() { return ShaderAssetTest::s_ColorSpace; }
} // namespace

void KeywordWatchingDevice::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    // The keywords are noted before the base class handles the call, so the entry shows them as
    // they stood when the pass set its lighting.
    keywordsSeen.push_back(gShaderKeywords);
    RecordingNullGfxDevice::SetFFLighting(on, separateSpecular, colorMaterial);
}

int PropertyName(const char* name) { return FastPropertyName(name).index; }

void ShaderAssetTest::DestroyAllObjects()
{
    // The IDs are copied out first, because destroying objects while walking the map would change
    // it underfoot. Each ID is then looked up again, since destroying one object may have taken
    // another with it.
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
    {
        if (Object* object = Object::FindByInstanceID(instanceID))
            DestroySingleObject(object);
    }
}

void ShaderAssetEnvironment::Start(GfxDevice* device)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    // The separate groups are registered before RegisterAllClasses, and the init hooks run once
    // that is done.
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterTextureClasses();
    RegisterShaderClasses();
    RegisterAllClasses();
    RunClassInitHooks();
    gShaderKeywords = 0;
    ShaderAssetTest::s_ColorSpace = 0;
    ShaderAssetTest::s_Builtins.clear();

    // Saved before the Install calls below, or Stop would put back the test's own services.
    m_SavedRuntime = GetShaderRuntimeServices();
    m_SavedPlayer = GetPlayerServices();
    m_SavedAssets = GetShaderAssetServices();
    InstallTextureShaderServices();
    InstallShaderAssetServices();
    // A copy of the installed table with one entry changed, so the other entries stay in force.
    ShaderRuntimeServices runtime = GetShaderRuntimeServices();
    runtime.getActiveColorSpace = &TestColorSpace;
    SetShaderRuntimeServices(runtime);
    // This table starts from its defaults instead, so it replaces the asset services as a whole.
    ShaderAssetServices assets;
    assets.getBuiltinResource = &FindTestBuiltin;
    SetShaderAssetServices(assets);
    SetGfxDevice(device);
    InitializeShadewright();
}

void ShaderAssetEnvironment::Stop()
{
    // Objects go first, while the device, the services and the class hooks they may need are still
    // there.
    ShaderAssetTest::DestroyAllObjects();
    Material::ForgetSharedMaterials();
    Shader::CleanupShaders();
    SetGfxDevice(nullptr);
    SetShaderRuntimeServices(m_SavedRuntime);
    SetPlayerServices(m_SavedPlayer);
    SetShaderAssetServices(m_SavedAssets);
    ShaderAssetTest::s_Builtins.clear();
    RunClassCleanupHooks();
    DestroyEventManager();
    ObjectStaticCleanup();
    gShaderKeywords = 0;
}

void ShaderAssetTest::SetUp()
{
    // Tests may change the graphics caps, for example by turning fixed function off, so they are
    // set afresh before and after each test.
    InitGraphicsCaps();
    m_Device = std::make_unique<KeywordWatchingDevice>();
    m_Device->SetRenderer(kGfxRendererNull);
    m_Environment.Start(m_Device.get());
}

void ShaderAssetTest::TearDown()
{
    m_Environment.Stop();
    // The device may go only after Stop, which destroys objects while it is still the current
    // device.
    m_Device.reset();
    InitGraphicsCaps();
}

Shader* NewShaderFromText(const std::string& text)
{
    Shader* shader = KELTO_NEW(Shader, kMemBaseObject)(kMemShader, kRegisterNow);
    Object::AssignRuntimeInstanceID(shader);
    shader->ResetToDefaults();
    // The result is ignored: a text that cannot be parsed still gives a shader, and several tests
    // want exactly that.
    shader->SetScript(text);
    return shader;
}

Shader* ShaderAssetTest::NewShader(const std::string& text) { return NewShaderFromText(text); }
ScriptMapper* ShaderAssetTest::InstallMapper()
{
    auto* mapper = KELTO_NEW(ScriptMapper, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mapper);
    SetManagerInContext(ManagerContext::kScriptMapper, mapper);
    return mapper;
}

Shader* ShaderAssetTest::InstallErrorShader(const std::string& text)
{
    Shader* shader = NewShader(text);
    // The table entry must exist before GetErrorShader asks for it. A second call replaces the
    // entry, which lets a test load the error shader again.
    s_Builtins["Internal-ErrorShader.shader"] = shader;
    return Shader::GetErrorShader();
}
