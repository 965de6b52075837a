#pragma once
// Shared by the GUI tests: a fresh GUI manager, state and event queue per
// test, native behaviours whose OnGUI is a function, event makers, and a
// console capture for the exact log texts.

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/IMGUIState.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace IMGUITest
{
class FunctionBehaviour : public IMGUIBehaviour
{
public:
    using Function = std::function<void(IMGUIState&)>;
    explicit FunctionBehaviour(Function function, bool usesLayout = true)
        : m_Function(std::move(function)), m_UsesLayout(usesLayout)
    {
    }
    bool UsesGUILayout() const override { return m_UsesLayout; }
    ObjectGUIState& GetObjectGUIState() override { return m_State; }
    // A function that returns false stands for an OnGUI ended by an exception.
    bool InvokeOnGUI() override;
    void SetFailing(bool failing) { m_Failing = failing; }

    int calls = 0;

private:
    Function m_Function;
    bool m_UsesLayout;
    bool m_Failing = false;
    ObjectGUIState m_State;
};

InputEvent MakeEvent(int32_t type, float x = 0.0f, float y = 0.0f);
InputEvent MakeKeyEvent(uint16_t character, int32_t modifiers = 0);

class IMGUIFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    IMGUIManager& Manager() { return *GetIMGUIManager(); }
    IMGUIState& State() { return GetIMGUIState(); }
    // Adds a behaviour that lives as long as the test.
    FunctionBehaviour& AddBehaviour(FunctionBehaviour::Function function, bool usesLayout = true);
    // Dispatches a copy of event as queued and returns its type afterwards.
    int32_t Dispatch(const InputEvent& event);
    void Repaint(float x = 0.0f, float y = 0.0f);

    ConsoleCapture m_Console;
    std::vector<std::unique_ptr<FunctionBehaviour>> m_Behaviours;
};
} // namespace IMGUITest
