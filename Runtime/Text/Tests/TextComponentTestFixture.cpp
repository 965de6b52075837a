/*
 * Brings the engine up and down around each text component test. SetUp starts the rendering engine
 * with the class registrations it needs, then makes a recording null device the current one.
 * TearDown empties the text-mesh cache while the engine still runs, and afterwards stops the
 * engine and lets go of the device.
 */
#include "Runtime/Text/Tests/TextComponentTestFixture.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/TextClassList.h"
#include "Runtime/Text/TextComponentsClassList.h"

#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Player/PlayerClasses.h" // layers: the fixture files hold the player's settings classes; registration only
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Scripting/ScriptingClasses.h" // layers: the fixture files hold script and text assets; registration only
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

namespace
{
void RegisterTextComponentTestClasses()
{
    RegisterPlayerManagerClasses();
    RegisterScriptingClasses();
    RegisterPlayerClasses();
    RegisterTextureClasses();
    RegisterShaderClasses();
    RegisterMeshRenderingClasses();
    RegisterTextClasses();
    RegisterTextComponentsClasses();
}
} // namespace

void TextComponentTest::SetUp()
{
    StartRenderingEngine(&RegisterTextComponentTestClasses);
    g_GraphicsCaps.hasVertexHalfFloat = false;
    m_Device = std::make_unique<RecordingNullGfxDevice>();
    SetGfxDevice(m_Device.get());
}

void TextComponentTest::TearDown()
{
    TextMeshCache::Flush();
    TextMeshCache::SetDefaultFont(nullptr);
    StopRenderingEngine();
    // The global pointer is cleared before the device is destroyed, so it never points at a freed
    // object.
    SetGfxDevice(nullptr);
    m_Device.reset();
}
