#pragma once
// Shared by the managed GUI tests: the rendering API set-up with the style
// internal calls registered, a native GUI state, the text layout of the
// cached text meshes over a test font with hand-set metrics, and a repaint
// pass with a (0, 0, 200, 100) clip open on the recording device.

#include "ScriptingApi/Rendering/Tests/RenderingApiTestFixture.h"

#include "Runtime/Managers/InputEvent.h"

class Font;
struct IMGUIState;
class RecordingNullGfxDevice;

namespace KeltoEngine
{
class Font;
}

class IMGUIApiTest : public RenderingApiTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The layout test font (letters advance 10, line spacing 10), wrapped.
    Aotrun::Ref<KeltoEngine::Font> LayoutFont();
    ::Font* NativeLayoutFont() { return m_LayoutFont; }
    IMGUIState& State();
    RecordingNullGfxDevice& Device();
    // The current event becomes a repaint with the clip open.
    void StartRepaint();

private:
    ::Font* m_LayoutFont = nullptr;
    InputEvent m_Event;
};
