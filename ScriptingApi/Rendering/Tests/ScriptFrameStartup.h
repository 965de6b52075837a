#pragma once
// The script frame tests' shared parts: their start-up (the GL ES program
// factory, the rendering API engine with the physics classes, managers and
// internal calls, and its scripting side with the test
// scripts of every frame test in one "Assembly-CSharp" image; once per
// process, main thread, after a device was started) and their fixture.

#include "Runtime/GraphicsDevice/GLES/Tests/GlesDeviceTestFixture.h"

class Shader;

#include <cstdint>
#include <vector>

void StartScriptFrameEngine();

// A new shader "Test/Tinted": the sample's vertex-lit textured program times
// a colour "_Color" (its GLSL stages go through a temporary folder).
Shader* NewTintedShader();

// Each frame test file registers its script classes through these.
void RegisterFrameScriptClasses();
void RegisterSkinnedFrameScriptClasses();
void RegisterPhysicsFrameScriptClasses();

// A device test that destroys, before the device, every object made after
// KeepWhatExists (game objects first).
class ScriptFrameFixture : public GlesDeviceTest
{
protected:
    // The 3.0 device, the engine, a display-sized window and KeepWhatExists;
    // false when the device is skipped (the test returns then).
    bool StartScriptFrame();
    void TearDown() override;
    void KeepWhatExists();

    std::vector<int32_t> m_Kept;
};
