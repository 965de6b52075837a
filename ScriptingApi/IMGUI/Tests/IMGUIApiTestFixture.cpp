/*
 * Brings up the rendering test set-up, then the GUI internal calls, the native GUI state and the
 * text drawing, and takes the GUI parts down again before the base. A test calls StartRepaint to
 * get a current event and an open clip, then checks what the state and the device hold.
 */
#include "ScriptingApi/IMGUI/Tests/IMGUIApiTestFixture.h"

#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Text/Font.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUITextServices.h"
#include "Runtime/IMGUI/IMGUIState.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

void IMGUIApiTest::SetUp()
{
    RenderingApiTest::SetUp();
    RegisterIMGUIInternalCalls();
    CreateIMGUIState();
    InstallGUITextDrawing();
}

void IMGUIApiTest::TearDown()
{
    // The default font and the current skin are statics, so left set they would carry over into
    // the next test.
    KeltoEngine::GUIStyle::SetDefaultFont(nullptr);
    KeltoEngine::GUISkin::Statics().current = nullptr;
    SetGUITextServices(GUITextServices());
    DestroyIMGUIState();
    RenderingApiTest::TearDown();
}

Aotrun::Ref<KeltoEngine::Font> IMGUIApiTest::LayoutFont()
{
    if (!m_LayoutFont)
        m_LayoutFont = NewLayoutTestFont();
    return Wrap<KeltoEngine::Font>(m_LayoutFont);
}

IMGUIState& IMGUIApiTest::State() { return GetIMGUIState(); }

RecordingNullGfxDevice& IMGUIApiTest::Device() { return static_cast<RecordingNullGfxDevice&>(GetGfxDevice()); }

void IMGUIApiTest::StartRepaint()
{
    m_Event = InputEvent();
    m_Event.type = kGUIRepaint;
    // The state keeps this pointer after the method returns, which is why the event is a member
    // and not a local.
    State().currentEvent = &m_Event;
    State().clip.BeginEvent(m_Event);
    State().clip.Push(m_Event, Rectf(0, 0, 200, 100), Vector2f(0, 0), Vector2f(0, 0), false);
}
