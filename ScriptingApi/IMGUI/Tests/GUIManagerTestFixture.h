#pragma once
// Script behaviours' GUI passes run by the engine's GUI manager, event by
// event: the IMGUI internal calls and the player's GUI services installed,
// no built-in skin (a skin made in memory), and the layout driver's screen
// answered by LayoutTestScreen().

#include "ScriptingApi/Core/Tests/ScriptBehaviourTestFixture.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/Tests/LayoutTestScreen.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/IMGUIServices.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"

#include <string>

class GUIManagerTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        RegisterIMGUIInternalCalls();
        // The player's GUI services: the scripts' master event is the one
        // the manager fills.
        m_Services = GetPlayerServices();
        InstallIMGUIServices();
        ForgetGUIDefaultSkin();
        KeltoEngine::GUIUtility::Statics().s_FallbackSkin = nullptr;
        IMGUIManager::Create();
        RegisterLayoutTestScreen();
        LayoutTestScreen() = {200, 100};
    }
    void TearDown() override
    {
        IMGUIManager::Destroy();
        KeltoEngine::GUI::Statics().currentSkin = nullptr;
        KeltoEngine::GUISkin::Statics().current = nullptr;
        SetPlayerServices(m_Services);
        ScriptBehaviourTest::TearDown();
    }
    // One event through the manager at the pointer position (x, y) moved by
    // (dx, dy); the type it ended with. A repaint goes as the render step
    // sends it, the others as queued input.
    static int32_t Dispatch(int32_t type, float x = 0.0f, float y = 0.0f, float dx = 0.0f, float dy = 0.0f)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        event.delta[0] = dx;
        event.delta[1] = dy;
        GetIMGUIManager()->DispatchEvent(event, type != kGUIRepaint);
        return event.type;
    }
    // Log entries holding text (the unhandled-exception notification
    // included).
    static int Count(const ConsoleCapture& console, const std::string& text)
    {
        int count = 0;
        for (const ConsoleCapture::Write& write : console.Writes())
            count += write.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    PlayerServices m_Services;
};
