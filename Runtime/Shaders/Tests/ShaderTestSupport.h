#pragma once
// What the shader runtime tests share: a fixture that starts the shader
// runtime on a recording null device with fake textures, render-texture pool
// and camera behind the runtime's services, a fake GLSL program maker, and
// helpers that build passes and programs in code (as the shader builder
// will).

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <vector>

class ScopedGfxDeviceServices;

// A texture as the runtime sees it through its services.
struct FakeTexture
{
    ShaderTextureInfo info;
    std::vector<Shadewright::TexEnv*> users;
    int filterMode = -1;
    int number = 0;
};

Texture* AsTexture(FakeTexture& texture);
FakeTexture* AsFake(const Texture* texture);

// "<shader> <property>" style name IDs without the boilerplate.
int PropertyID(const char* name);

class ShaderRuntimeTest : public ::testing::Test
{
protected:
    ShaderRuntimeTest();
    ~ShaderRuntimeTest() override;
    void SetUp() override;
    void TearDown() override;

    // A texture of dimension with texture ID id, data size width x height.
    FakeTexture& MakeTexture(uint32_t id, int dimension = 2, int width = 64, int height = 32);
    // Replaces the device (renderer 4 by default, 8 for the fake GLSL maker).
    void ResetDevice(int renderer);

    RecordingNullGfxDevice& Device() { return *m_Device; }

    // --- Fake rendering core and pool.
    bool hasCamera = false;
    ShaderGrabCamera camera;
    int sceneFogMode = 0;
    int colorSpace = 0;
    bool poolHasTextures = true;
    int poolTaken = 0;
    int poolReleased = 0;
    std::vector<std::string> grabs; // "texture#N x y w h"
    Shadewright::RuntimeShader* errorShader = nullptr;
    int materialChanges = 0;

private:
    friend struct ShaderTestServices;
    std::unique_ptr<ScopedGfxDeviceServices> m_DeviceServices;
    std::unique_ptr<ScopedShaderRuntimeServices> m_Services;
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
    std::vector<std::unique_ptr<FakeTexture>> m_Textures;
};

// Owners that drop one reference (passes and programs) or delete.
struct ReleaseReference
{
    template<class T>
    void operator()(T* object) const
    {
        if (object)
            object->Release();
    }
};
using PassPtr = std::unique_ptr<Shadewright::Pass, ReleaseReference>;
using ProgramPtr = std::unique_ptr<Shadewright::Program, ReleaseReference>;
using SheetPtr = std::unique_ptr<Shadewright::PropertySheet, ReleaseReference>;

// --- Building shaders in code.
// A normal pass with the parser's default state: blend one/zero, colour mask
// 15, depth write on, depth test less-equal, back faces culled; device states
// of entry 0 made against the global sheet unless makeStates is false (the
// caller changes values first and makes them then).
Shadewright::Pass* MakePass(const char* name, std::initializer_list<std::pair<const char*, const char*>> tags = {},
                            bool makeStates = true);
// Sets a tag (name and value by text).
void SetTag(std::map<int, int>& tags, const char* name, const char* value);
// A program of stage with one variant per (source, mask); the caller owns the
// returned reference.
Shadewright::Program* MakeProgram(int stage, std::initializer_list<std::pair<const char*, ShaderKeywordSet>> variants,
                                  int optionNumber = -1);
// Hands program to the pass's state and drops the caller's reference.
void GiveProgram(Shadewright::Pass& pass, int stage, Shadewright::Program* program);
// A subshader holding passes (their references taken over), with a LOD.
Shadewright::SubShader* MakeSubShader(std::initializer_list<Shadewright::Pass*> passes, int lod = 0,
                                      std::initializer_list<std::pair<const char*, const char*>> tags = {});

// The fake GLSL maker for renderers 8 and 11: the text after the header is a
// list of words: "unsupported" marks the program unusable, "v:NAME" adds a
// vector parameter, "t:NAME" a 2D texture parameter.
void RegisterFakeGlslMaker();
void UnregisterFakeGlslMaker();

// A float array a sheet or block answered with, as a vector (empty for null).
inline std::vector<float> Floats(const float* values, int count)
{
    return values ? std::vector<float>(values, values + count) : std::vector<float>();
}
