#pragma once
// The controls' tests drive one control event by event, each event framed as
// the GUI manager frames a behaviour's pass (one control-ID list, the clip
// stack begun and ended), over the native GUI state, with a skin made in
// memory, the shell keyboard faked, style drawing recorded and real time on
// a virtual clock the test advances.

#include "ScriptingApi/IMGUI/Tests/FakeScreenKeyboard.h"
#include "ScriptingApi/IMGUI/Tests/IMGUIApiTestFixture.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIScrollViewState.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIStyleState.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/IMGUI/GUIDrawRecorder.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIState.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include <memory>
#include <vector>

class GUIControlTest : public IMGUIApiTest
{
protected:
    struct TestEvent
    {
        int32_t type;
        float x = 0.0f;
        float y = 0.0f;
        float dx = 0.0f;
        float dy = 0.0f;
        int32_t keyCode = 0;
    };

    void SetUp() override
    {
        IMGUIApiTest::SetUp();
        m_Clock = std::make_unique<ScopedMonotonicClock>(m_VirtualClock);
        KeltoEngine::Event::Internal_MakeMasterEventCurrent();
        m_Event = static_cast<InputEvent*>(KeltoEngine::Event::get_current()->NativeEvent());
        State().currentEvent = m_Event;
        State().shared->hotControl = 0;
        State().keyboardControl = 0;
        m_Skin = KeltoEngine::ScriptableObject::CreateInstance<KeltoEngine::GUISkin>();
        KeltoEngine::GUI::Statics().currentSkin = m_Skin;
        KeltoEngine::GUIStyle::SetDefaultFont(LayoutFont());
        m_Keyboard = &FakeScreenKeyboard::Install();
        SetGUIDrawRecorder(&m_Draws);
    }

    void TearDown() override
    {
        SetGUIDrawRecorder(nullptr);
        FakeScreenKeyboard::Remove();
        *m_Event = InputEvent(); // the master event is shared with later tests
        State().currentEvent = m_Event;
        State().shared->hotControl = 0;
        KeltoEngine::GUI::StaticFields& statics = KeltoEngine::GUI::Statics();
        statics.currentSkin = nullptr;
        statics.activeScrollerId = 0;
        statics.touchKeyboardFieldId = -1;
        statics.scrollTrackSide = 0;
        statics.nextScrollRepeatTime = 0.0f;
        statics.scrollViewStates->Clear();
        m_Clock.reset();
        IMGUIApiTest::TearDown();
    }

    // One pass of body on the event; body's result.
    template<class Body>
    auto Pass(const TestEvent& input, Body&& body)
    {
        *m_Event = InputEvent();
        m_Event->type = input.type;
        m_Event->mousePosition[0] = input.x;
        m_Event->mousePosition[1] = input.y;
        m_Event->delta[0] = input.dx;
        m_Event->delta[1] = input.dy;
        m_Event->keyCode = static_cast<uint16_t>(input.keyCode);
        m_Event->character = static_cast<uint16_t>(input.keyCode);
        State().currentEvent = m_Event;
        State().clip.BeginEvent(*m_Event);
        State().BeginOnGUI(m_List);
        auto result = body();
        State().EndOnGUI();
        State().clip.EndEvent(*m_Event);
        return result;
    }
    // A key press carries keyCode as its character too.
    template<class Body>
    auto Pass(int32_t type, float x, float y, Body&& body, int32_t keyCode = 0)
    {
        return Pass(TestEvent{type, x, y, 0.0f, 0.0f, keyCode}, std::forward<Body>(body));
    }

    InputEvent& CurrentEvent() { return *m_Event; }
    bool EventUsed() const { return m_Event->type == kGUIUsed; }
    int32_t HotControl() { return State().shared->hotControl; }
    void AdvanceRealTime(double seconds) { m_VirtualClock.Advance(seconds); }

    // A style with its own background per state, so that drawing shows
    // which state was chosen; fixed sizes set on its native record.
    Aotrun::Ref<KeltoEngine::GUIStyle> MakeStyle(const char* name, float fixedWidth = 0.0f, float fixedHeight = 0.0f)
    {
        Aotrun::Ref<KeltoEngine::GUIStyle> style = Aotrun::New<KeltoEngine::GUIStyle>();
        style->set_name(System::String::New(name));
        style->get_normal()->set_background(Aotrun::New<KeltoEngine::Texture2D>(2, 2));
        style->get_onNormal()->set_background(Aotrun::New<KeltoEngine::Texture2D>(2, 2));
        Native(style).fixedWidth = fixedWidth;
        Native(style).fixedHeight = fixedHeight;
        return style;
    }
    static ::GUIStyle& Native(const Aotrun::Ref<KeltoEngine::GUIStyle>& style)
    {
        return *static_cast<::GUIStyle*>(style->NativePointer());
    }
    static int32_t BackgroundID(const Aotrun::Ref<KeltoEngine::GUIStyleState>& state)
    {
        return state->get_background()->GetInstanceID();
    }
    // The rectangles drawn with that background since the last clear.
    std::vector<Rectf> DrawnWith(int32_t backgroundID) const
    {
        std::vector<Rectf> rects;
        for (const GUIDrawRecord& record : m_Draws)
            if (record.kind == GUIDrawRecord::kBackground && record.instanceID == backgroundID)
                rects.push_back(record.rect);
        return rects;
    }

    ObjectGUIState m_List;
    std::vector<GUIDrawRecord> m_Draws;
    Aotrun::Ref<KeltoEngine::GUISkin> m_Skin;
    FakeScreenKeyboard* m_Keyboard = nullptr;

private:
    InputEvent* m_Event = nullptr;
    VirtualClock m_VirtualClock;
    std::unique_ptr<ScopedMonotonicClock> m_Clock;
};
