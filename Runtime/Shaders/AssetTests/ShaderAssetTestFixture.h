#pragma once
// The fixture of the shader-asset tests: the object model with the texture
// and shader classes, a recording null device (renderer 4: every program kind
// is kept), the shader runtime, texture and shader-asset services, a table of
// built-in shaders by resource name and a settable colour space.

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/GraphicsDevice/ThreadSharedObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Notes the global keywords each time a pass sets its lighting state.
class KeywordWatchingDevice : public RecordingNullGfxDevice
{
public:
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    std::vector<uint64_t> keywordsSeen;
};

using Kelto::Material;

// The object model, classes and services of the shader assets, started on a
// device (which must stay alive until Stop) and stopped again with every
// object destroyed and every table put back.
class ShaderAssetEnvironment
{
public:
    void Start(GfxDevice* device);
    void Stop();

private:
    ShaderRuntimeServices m_SavedRuntime;
    PlayerServices m_SavedPlayer;
    ShaderAssetServices m_SavedAssets;
};

// ShaderAssetEnvironment started on a device (which must outlive it) for
// the scope.
class ScopedShaderAssetEnvironment
{
public:
    explicit ScopedShaderAssetEnvironment(GfxDevice* device) { m_Environment.Start(device); }
    ~ScopedShaderAssetEnvironment() { m_Environment.Stop(); }
    ScopedShaderAssetEnvironment(const ScopedShaderAssetEnvironment&) = delete;
    ScopedShaderAssetEnvironment& operator=(const ScopedShaderAssetEnvironment&) = delete;

private:
    ShaderAssetEnvironment m_Environment;
};

class ShaderAssetTest : public ::testing::Test
{
public:
    static std::map<std::string, Shader*> s_Builtins;
    static int s_ColorSpace;
    // Every object in the instance-ID map, destroyed.
    static void DestroyAllObjects();

protected:
    void SetUp() override;
    void TearDown() override;

    // A shader made by code, with text parsed.
    Shader* NewShader(const std::string& text);
    // A script mapper in the manager context.
    ScriptMapper* InstallMapper();
    // Registers text as the built-in error shader ("Internal-ErrorShader.shader")
    // and loads it.
    Shader* InstallErrorShader(const std::string& text = kErrorShaderText);

    static constexpr const char* kErrorShaderText =
        R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass { Name "ERROR" Color (1, 0, 1, 1) } } })";

    std::unique_ptr<KeywordWatchingDevice> m_Device;

private:
    ShaderAssetEnvironment m_Environment;
};

// A shader made by code, with text parsed.
Shader* NewShaderFromText(const std::string& text);

// A display list stand-in that counts its own destruction.
struct CountedDisplayList : ThreadSharedObject
{
    explicit CountedDisplayList(int& destroyed) : m_Destroyed(destroyed) {}
    ~CountedDisplayList() override { ++m_Destroyed; }
    int& m_Destroyed;
};

// The name ID of a property name.
int PropertyName(const char* name);
