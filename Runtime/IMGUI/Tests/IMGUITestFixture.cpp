/*
 * Drives the GUI manager for a test: SetUp creates it, AddBehaviour registers function-backed
 * behaviours, Dispatch and Repaint feed it events, and TearDown unregisters the behaviours before
 * destroying it.
 */
#include "Runtime/IMGUI/Tests/IMGUITestFixture.h"

namespace IMGUITest
{
bool FunctionBehaviour::InvokeOnGUI()
{
    // Counted before the function runs, so a failing call counts too; SetFailing alone decides the
    // result.
    ++calls;
    if (m_Function)
        m_Function(GetIMGUIState());
    return !m_Failing;
}

InputEvent MakeEvent(int32_t type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    return event;
}

InputEvent MakeKeyEvent(uint16_t character, int32_t modifiers)
{
    InputEvent event = MakeEvent(kGUIKeyDown);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

void IMGUIFixture::SetUp() { IMGUIManager::Create(); }

void IMGUIFixture::TearDown()
{
    // Must precede Destroy, since Manager() dereferences the live instance.
    for (const std::unique_ptr<FunctionBehaviour>& behaviour : m_Behaviours)
        Manager().RemoveBehaviour(*behaviour);
    IMGUIManager::Destroy();
}

FunctionBehaviour& IMGUIFixture::AddBehaviour(FunctionBehaviour::Function function, bool usesLayout)
{
    // Held by pointer, so the returned reference stays valid when the vector grows.
    m_Behaviours.push_back(std::make_unique<FunctionBehaviour>(std::move(function), usesLayout));
    Manager().AddBehaviour(*m_Behaviours.back());
    return *m_Behaviours.back();
}

int32_t IMGUIFixture::Dispatch(const InputEvent& event)
{
    InputEvent copy(event);
    Manager().DispatchEvent(copy, true);
    return copy.type;
}

void IMGUIFixture::Repaint(float x, float y)
{
    InputEvent event = MakeEvent(kGUIRepaint, x, y);
    Manager().DispatchEvent(event, false);
}
} // namespace IMGUITest
