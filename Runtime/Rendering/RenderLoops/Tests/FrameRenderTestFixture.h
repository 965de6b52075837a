#pragma once
// Frame-render tests: the object model with the rendering, mesh, texture and
// shader classes, the shader runtime with its services (built-in shaders a
// test registers by file name, a colour space a test sets), and a recording
// null device as the current device.

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class Shader;
class Object;
namespace Kelto
{
class Material;
}

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ObjectDefines.h"

#include <vector>

// Logs the camera messages ("OnPreRender", "OnPostRender") its game object
// receives into s_RenderMessages.
class RenderMessageProbe : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(RenderMessageProbe, Behaviour, 4071, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    RenderMessageProbe(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    static void InitializeClass();
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
extern std::vector<std::string> s_RenderMessages;
// Run with the receiving probe on every "OnPreRender" (empty: nothing).
extern std::function<void(RenderMessageProbe&)> s_PreRenderAction;

class FrameRenderTest : public ::testing::Test
{
public:
    // Built-in resources by name ("Internal-Clear.shader", "Soft.psd").
    static std::map<std::string, Object*> s_Builtins;
    static int s_ColorSpace;
    // More test classes to register (set before SetUp runs; may be null).
    static void (*s_RegisterMoreTestClasses)();

protected:
    void SetUp() override;
    void TearDown() override;

    // The device SetUp makes current; a fixture may hand a derived one.
    virtual std::unique_ptr<RecordingNullGfxDevice> MakeDevice();
    RecordingNullGfxDevice& Device() { return *m_Device; }
    Shader* NewShader(const std::string& text);
    Kelto::Material* NewMaterial(Shader* shader);
    // A shader of one subshader with count empty passes.
    static std::string ShaderTextWithPasses(const char* name, int count);

private:
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
};
