#pragma once
// Frame-render tests: the object model with the rendering, mesh, texture and
// shader classes, the shader runtime with its services (built-in shaders a
// test registers by file name, a colour space a test sets), and a recording
// null device as the current device.

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

class Shader;
class Object;
namespace Kelto
{
class Material;
}

class FrameRenderTest : public ::testing::Test
{
public:
    // Built-in resources by name ("Internal-Clear.shader", "Soft.psd").
    static std::map<std::string, Object*> s_Builtins;
    static int s_ColorSpace;

protected:
    void SetUp() override;
    void TearDown() override;

    RecordingNullGfxDevice& Device() { return *m_Device; }
    Shader* NewShader(const std::string& text);
    Kelto::Material* NewMaterial(Shader* shader);

private:
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
};
