#pragma once
// The script frame tests' shared parts: their start-up (the GL ES program
// factory, the rendering API engine and its scripting side with the test
// scripts of every frame test in one "Assembly-CSharp" image; once per
// process, main thread, after a device was started) and their fixture.

#include "Runtime/GraphicsDevice/GLES/Tests/GlesDeviceTestFixture.h"

#include <cstdint>
#include <vector>

void StartScriptFrameEngine();

// Each frame test file registers its script classes through these.
void RegisterFrameScriptClasses();
void RegisterSkinnedFrameScriptClasses();

// A device test that destroys, before the device, every object made after
// KeepWhatExists (game objects first).
class ScriptFrameFixture : public GlesDeviceTest
{
protected:
    void TearDown() override;
    void KeepWhatExists();

    std::vector<int32_t> m_Kept;
};
