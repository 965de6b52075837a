#pragma once
// Text component tests: the object model and class lists up to the text
// components (meshes, rendering, mesh components, fonts), a recording null
// device, a frame source for the text-mesh cache, and the layout test font.

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <memory>

class Font;

class TextComponentTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingNullGfxDevice& Device() { return *m_Device; }

private:
    std::unique_ptr<RecordingNullGfxDevice> m_Device;
};
