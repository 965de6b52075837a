// KeltoEngine.Event over its native record: a fresh event, Use, the GUI
// state's filter and queue through the player services, and the "GetRef"
// error once the record is gone.
#include "ScriptingApi/IMGUI/Event.h"

#include "ScriptingApi/Tests/ApiServicesScope.h"

#include "Runtime/Managers/InputEvent.h"
#include "Runtime/Managers/PlayerServices.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Aotrun;
using ApiTest::RaisedBy;
using GuiEvent = KeltoEngine::Event;

namespace
{
std::deque<InputEvent> s_GuiQueue;
InputEvent* s_CurrentEvent = nullptr;

PlayerServices GuiStateServices()
{
    PlayerServices services;
    services.popInputEvent = [](InputEvent& out) {
        if (s_GuiQueue.empty())
            return false;
        out = s_GuiQueue.front();
        s_GuiQueue.pop_front();
        return true;
    };
    services.setCurrentGUIEvent = [](InputEvent* event) { s_CurrentEvent = event; };
    // The GUI state hides key events (type 4) from every control but 7.
    services.guiEventTypeFor = [](const InputEvent& event, int32_t controlID) {
        return event.type == 4 && controlID != 7 ? InputEvent::kDefaultType : event.type;
    };
    return services;
}

void CleanupNative(GuiEvent* event)
{
    reinterpret_cast<void (*)(System::Object*)>(
        const_cast<void*>(aotrun_resolve_internal_call("KeltoEngine.Event::Cleanup")))(event);
}
} // namespace

TEST(EventApi, AFreshEventIsIgnoredUntilUsedAndReadsItsRecord)
{
    Ref<GuiEvent> event = New<GuiEvent>();
    EXPECT_EQ(event->get_rawType(), 11);
    EXPECT_EQ(event->get_type(), 11);
    EXPECT_EQ(event->get_commandName(), ""_s);
    EXPECT_EQ(event->get_keyCode(), 0);
    EXPECT_EQ(event->get_modifiers(), 0);
    EXPECT_EQ(event->get_mousePosition().x, 0.0f);
    event->set_character(u'\u00e9');
    EXPECT_EQ(event->get_character(), u'\u00e9');
    event->Use();
    EXPECT_EQ(event->get_rawType(), 12);

    CleanupNative(event.Get());
    CleanupNative(event.Get()); // twice: nothing
    for (auto call : {+[](GuiEvent& e) { e.get_rawType(); }, +[](GuiEvent& e) { e.Use(); },
                      +[](GuiEvent& e) { e.get_commandName(); }, +[](GuiEvent& e) { e.GetTypeForControl(1); }})
        EXPECT_EQ(RaisedBy([&] { call(*event); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([] { GuiEvent::PopEvent(nullptr); }), "System.NullReferenceException: GetRef");
}

TEST(EventApi, TheGuiStateFiltersTypesAndHandsOutQueuedEventsInOrder)
{
    ScopedPlayerServices scope(GuiStateServices());
    s_GuiQueue.clear();
    Ref<GuiEvent> event = New<GuiEvent>();
    EXPECT_FALSE(GuiEvent::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), 11) << "unchanged";

    InputEvent key;
    key.type = 4;
    key.keyCode = 273;
    key.modifiers = 2;
    key.SetCommandName("Copy");
    InputEvent mouse;
    mouse.type = 0;
    mouse.mousePosition[0] = 12;
    mouse.mousePosition[1] = 34;
    mouse.delta[1] = -5;
    s_GuiQueue = {key, mouse};
    ASSERT_TRUE(GuiEvent::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), 4);
    EXPECT_EQ(event->get_type(), 11);
    EXPECT_EQ(event->GetTypeForControl(7), 4);
    EXPECT_EQ(event->get_keyCode(), 273);
    EXPECT_EQ(event->get_modifiers(), 2);
    EXPECT_EQ(event->get_commandName(), "Copy"_s);
    ASSERT_TRUE(GuiEvent::PopEvent(event));
    EXPECT_EQ(event->get_type(), 0);
    EXPECT_EQ(event->get_commandName(), ""_s);
    EXPECT_EQ(event->get_mousePosition().y, 34.0f);
    EXPECT_EQ(event->get_delta().y, -5.0f);
    EXPECT_FALSE(GuiEvent::PopEvent(event));

    InputEvent current;
    GuiEvent::Internal_SetNativeEvent(&current);
    EXPECT_EQ(s_CurrentEvent, &current);
    s_CurrentEvent = nullptr;
    CleanupNative(event.Get()); // what the finalizer does
}
