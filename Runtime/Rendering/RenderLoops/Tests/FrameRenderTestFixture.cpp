/*
 * Brings up a small rendering engine around a recording null device for each test and takes it
 * down again. SetUp saves the shader services, puts test versions in their place, starts the
 * engine with the classes the tests need, and then makes the device; TearDown undoes this and
 * restores the saved services. Built-in resources and the colour space come from static members
 * that a test can fill in. A probe component logs the camera's render messages, and helper methods
 * create shaders and materials from text.
 */
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(RenderMessageProbe)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(RenderMessageProbe)

std::vector<std::string> s_RenderMessages;
// Lets a test act in the middle of a camera's rendering; it runs after the message has been logged
// and may be left empty.
std::function<void(RenderMessageProbe&)> s_PreRenderAction;

void RenderMessageProbe::InitializeClass()
{
    RegisterMessageHandler(
        kClassID, kOnPreRender,
        [](Object* receiver, int32_t, MessageData&) {
            s_RenderMessages.push_back("OnPreRender");
            if (s_PreRenderAction)
                s_PreRenderAction(*static_cast<RenderMessageProbe*>(receiver));
        },
        kMessageParameterNone);
    RegisterMessageHandler(
        kClassID, kOnPostRender, [](Object*, int32_t, MessageData&) { s_RenderMessages.push_back("OnPostRender"); },
        kMessageParameterNone);
}

std::map<std::string, Object*> FrameRenderTest::s_Builtins;
int FrameRenderTest::s_ColorSpace = 0;
// SetUp calls this hook but does not reset it, so a fixture that sets it has to put the old value
// back.
void (*FrameRenderTest::s_RegisterMoreTestClasses)() = nullptr;

namespace
{
Object* FindFrameTestBuiltin(int32_t, const char* name)
{
    // A name that the test has not registered gives null, and find adds no entry for it.
    auto it = FrameRenderTest::s_Builtins.find(name);
    return it != FrameRenderTest::s_Builtins.end() ? it->second : nullptr;
}

int FrameTestColorSpace() { return FrameRenderTest::s_ColorSpace; }

ShaderRuntimeServices s_SavedRuntime;
ShaderAssetServices s_SavedAssets;
} // namespace

void FrameRenderTest::SetUp()
{
    InitGraphicsCaps();
    s_Builtins.clear();
    s_ColorSpace = 0;
    gShaderKeywords = 0;
    // Saved before the install calls below can replace them; TearDown puts these copies back.
    s_SavedRuntime = GetShaderRuntimeServices();
    s_SavedAssets = GetShaderAssetServices();
    InstallTextureShaderServices();
    InstallShaderAssetServices();
    // A fresh set with the built-in lookup alone. It is set after InstallShaderAssetServices, so
    // it is the one that stays in force.
    ShaderAssetServices assets;
    assets.getBuiltinResource = &FindFrameTestBuiltin;
    SetShaderAssetServices(assets);
    StartRenderingEngine([] {
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterClassCallbacks(RenderMessageProbe::kClassID, &RenderMessageProbe::RegisterClass,
                               &RenderMessageProbe::InitializeClass, nullptr, nullptr);
        if (s_RegisterMoreTestClasses)
            s_RegisterMoreTestClasses();
    });
    s_RenderMessages.clear();
    s_PreRenderAction = nullptr;
    // Takes the services in force after the engine's start and changes only the colour space.
    ShaderRuntimeServices runtime = GetShaderRuntimeServices();
    runtime.getActiveColorSpace = &FrameTestColorSpace;
    SetShaderRuntimeServices(runtime);
    // A virtual call, so a derived fixture can supply its own device. m_Device owns it, while
    // SetGfxDevice gets a plain pointer.
    m_Device = MakeDevice();
    m_Device->SetRenderer(kGfxRendererNull);
    SetGfxDevice(m_Device.get());
    InitializeShadewright();
}

void FrameRenderTest::TearDown()
{
    s_PreRenderAction = nullptr;
    StopRenderingEngine();
    Kelto::Material::ForgetSharedMaterials();
    Shader::CleanupShaders();
    CleanupShadewright();
    // The global pointer is cleared before the device is destroyed, so that it does not dangle;
    // the shader clean-up above still has a device.
    SetGfxDevice(nullptr);
    m_Device.reset();
    SetShaderRuntimeServices(s_SavedRuntime);
    SetShaderAssetServices(s_SavedAssets);
    s_Builtins.clear();
    gShaderKeywords = 0;
    InitGraphicsCaps();
}

std::unique_ptr<RecordingNullGfxDevice> FrameRenderTest::MakeDevice()
{
    return std::make_unique<RecordingNullGfxDevice>();
}

Shader* FrameRenderTest::NewShader(const std::string& text)
{
    Shader* shader = KELTO_NEW(Shader, kMemBaseObject)(kMemShader, kRegisterNow);
    Object::AssignRuntimeInstanceID(shader);
    shader->ResetToDefaults();
    // Comes after ResetToDefaults, so the defaults cannot overwrite the parsed text.
    shader->SetScript(text);
    return shader;
}

Kelto::Material* FrameRenderTest::NewMaterial(Shader* shader)
{
    Kelto::Material* material = KELTO_NEW(Kelto::Material, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(material);
    material->ResetToDefaults();
    material->SetShader(shader);
    return material;
}

std::string FrameRenderTest::ShaderTextWithPasses(const char* name, int count)
{
    // With the name X and a count of 2 the result is: Shader "X" { SubShader { Pass { } Pass { } }
    // }. A count of 0 leaves the sub-shader empty.
    std::string text = std::string("Shader \"") + name + "\" { SubShader {";
    for (int i = 0; i < count; ++i)
        text += " Pass { }";
    return text + " } }";
}
