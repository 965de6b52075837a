// KeltoEngine.Event over its native record: a fresh event, Use, the GUI
// state's filter and queue through the player services, and the "GetRef"
// error once the record is gone.
#include "ScriptingApi/IMGUI/Event.h"

#include "ScriptingApi/Tests/ApiServicesScope.h"

#include "Runtime/Managers/InputEvent.h"
#include "Runtime/Managers/PlayerServices.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

#include <bit>
#include <deque>

using namespace Aotrun;
using ApiTest::RaisedBy;
using GuiEvent = KeltoEngine::Event;

namespace
{
// Kept at namespace scope because the service callbacks below capture nothing and can reach only
// such variables. They last from test to test, so a test has to reset what it relies on.
std::deque<InputEvent> s_GuiQueue;
InputEvent* s_CurrentEvent = nullptr;

PlayerServices GuiStateServices()
{
    PlayerServices services;
    // An empty queue returns false without touching out, which lets the test see that a failed pop
    // leaves the event as it was.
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
        // A key event asked about for control 7 keeps type 4; for another control it becomes the
        // default type, which the tests see as 11.
        return event.type == 4 && controlID != 7 ? InputEvent::kDefaultType : event.type;
    };
    return services;
}

// Calls the native cleanup directly, so a test can take the record away while the managed object
// is still there to be used.
void CleanupNative(GuiEvent* event)
{
    reinterpret_cast<void (*)(System::Object*)>(
        const_cast<void*>(aotrun_resolve_internal_call("KeltoEngine.Event::Cleanup")))(event);
}
} // namespace

// Runs without installing player services, so the raw type and the type must agree on the event's
// own record.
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
    // The second call must find the record already gone and do nothing, or it would free it twice.
    CleanupNative(event.Get()); // twice: nothing
    // The plus sign turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a single one.
    for (auto call : {+[](GuiEvent& e) { e.get_rawType(); }, +[](GuiEvent& e) { e.Use(); },
                      +[](GuiEvent& e) { e.get_commandName(); }, +[](GuiEvent& e) { e.GetTypeForControl(1); }})
        EXPECT_EQ(RaisedBy([&] { call(*event); }), "System.NullReferenceException: GetRef");
    // A missing event gives the same error as an event whose record is gone.
    EXPECT_EQ(RaisedBy([] { GuiEvent::PopEvent(nullptr); }), "System.NullReferenceException: GetRef");
}

TEST(EventApi, TheGuiStateFiltersTypesAndHandsOutQueuedEventsInOrder)
{
    ScopedPlayerServices scope(GuiStateServices());
    s_GuiQueue.clear();
    Ref<GuiEvent> event = New<GuiEvent>();
    EXPECT_FALSE(GuiEvent::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), 11) << "unchanged";

    // The two events differ in kind and in the fields they set, so a swap in order or a mixed-up
    // field would show.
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
    // The raw type stays 4, while the type passes through the filter without control 7 and comes
    // out as 11.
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
    // The pointer goes through to the service unchanged. It is cleared afterwards because it
    // refers to a local variable.
    GuiEvent::Internal_SetNativeEvent(&current);
    EXPECT_EQ(s_CurrentEvent, &current);
    s_CurrentEvent = nullptr;
    CleanupNative(event.Get()); // what the finalizer does
}

namespace
{
// The queue alone: events keep their stored type.
PlayerServices QueueServices()
{
    PlayerServices services = GuiStateServices();
    // Without a filter the type is the stored one, so the tests below can use key events without
    // naming a control.
    services.guiEventTypeFor = nullptr;
    return services;
}

// Fields that are not passed are set to zero; delta and the command name stay as a new InputEvent
// has them.
InputEvent Native(int32_t type, float x = 0, float y = 0, int32_t modifiers = 0, uint16_t keyCode = 0,
                  uint16_t character = 0)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    event.modifiers = modifiers;
    event.keyCode = keyCode;
    event.character = character;
    return event;
}

// A new managed event holding a copy of native.
Ref<GuiEvent> From(const InputEvent& native)
{
    // Replaces the whole queue with this one event and pops it at once, so it needs the queue
    // services in place and drops whatever was still waiting.
    Ref<GuiEvent> event = New<GuiEvent>();
    s_GuiQueue = {native};
    EXPECT_TRUE(GuiEvent::PopEvent(event));
    return event;
}
} // namespace

// The master event: none before the first pass, then one object for good,
// whose record the GUI state is given.
TEST(EventApi, TheMasterEventBecomesCurrentOnTheFirstPass)
{
    ScopedPlayerServices scope(QueueServices());
    // Holds only if no earlier code in this process has made the master event, because that object
    // stays for good once made.
    EXPECT_EQ(GuiEvent::get_current(), nullptr);
    GuiEvent::Internal_MakeMasterEventCurrent();
    Ref<GuiEvent> master = GuiEvent::get_current();
    ASSERT_NE(master, nullptr);
    EXPECT_NE(s_CurrentEvent, nullptr);
    InputEvent* record = s_CurrentEvent;
    // Writes through the pointer the service was given. The managed event shows the new type
    // without another call, so both share one record and nothing is copied.
    record->type = 7;
    EXPECT_EQ(master->get_type(), 7) << "current shows what the engine copies in";
    // A second pass must give back the same object and the same record; otherwise references kept
    // from the first pass would go stale.
    GuiEvent::Internal_MakeMasterEventCurrent();
    EXPECT_EQ(GuiEvent::get_current(), master);
    EXPECT_EQ(s_CurrentEvent, record);
    s_CurrentEvent = nullptr;
}

// Kinds, hashes and equality by type.
TEST(EventApi, KindsHashesAndEquality)
{
    ScopedPlayerServices scope(QueueServices());
    Ref<GuiEvent> used = From(Native(4, 0, 0, 3, 97));
    EXPECT_TRUE(used->get_isKey());
    used->Use();
    EXPECT_EQ(used->get_rawType(), 12);
    EXPECT_EQ(used->get_type(), 12);
    EXPECT_FALSE(used->get_isKey());
    EXPECT_FALSE(used->get_isMouse());
    // A used event is neither key nor mouse, so its key code 97 no longer counts and the hash
    // starts from 1: 37 | 3 is 39.
    EXPECT_EQ(used->GetHashCode(), (1 * 37) | 3);

    Ref<GuiEvent> key = From(Native(5, 0, 0, 1, 300));
    // For keys the code takes the place of the 1: 300 * 37 is 11100, and the modifier bit makes it
    // 11101.
    EXPECT_EQ(key->GetHashCode(), (300 * 37) | 1);
    Ref<GuiEvent> mouse = From(Native(3, 1.5f, -2.0f));
    EXPECT_TRUE(mouse->get_isMouse());
    const int32_t xBits = std::bit_cast<int32_t>(1.5f);
    const int32_t yBits = std::bit_cast<int32_t>(-2.0f);
    // Mouse events hash the bits of their position. The product is made in unsigned arithmetic,
    // where overflow wraps instead of being undefined.
    EXPECT_EQ(mouse->GetHashCode(), static_cast<int32_t>(static_cast<uint32_t>(xBits ^ (yBits << 2)) * 37u));

    struct Case
    {
        const char* what;
        InputEvent a;
        InputEvent b;
        bool equal;
    };
    // Only key and mouse events can equal another object: keys by code and modifiers, ignoring the
    // character, and mouse events by position and modifiers. The two position rows place the
    // tolerance between 0.000005 and 0.00002.
    const Case cases[] = {
        {"two layouts with equal fields", Native(8), Native(8), false},
        {"positions 0.000005 apart", Native(0, 10, 10), Native(0, 10.000005f, 10), true},
        {"positions 0.00002 apart", Native(0, 10, 10), Native(0, 10.00002f, 10), false},
        {"keys with other characters", Native(4, 0, 0, 2, 97, 'a'), Native(4, 0, 0, 2, 97, 'A'), true},
        {"keys with other codes", Native(4, 0, 0, 0, 97), Native(4, 0, 0, 0, 98), false},
        {"other modifiers", Native(0, 1, 1, 1), Native(0, 1, 1, 2), false},
        {"other types", Native(0, 1, 1), Native(1, 1, 1), false},
    };
    for (const Case& c : cases)
    {
        Ref<GuiEvent> a = From(c.a);
        EXPECT_EQ(a->Equals(From(c.b)), c.equal) << c.what;
        // An event equals itself even for the layout row, where two separate events with equal
        // fields do not.
        EXPECT_TRUE(a->Equals(a)) << c.what;
    }
    EXPECT_FALSE(key->Equals(nullptr));
    EXPECT_FALSE(key->Equals(New<System::Object>()));
}

// The text forms: key with and without a character, pointer, command, other.
TEST(EventApi, TextForms)
{
    ScopedPlayerServices scope(QueueServices());
    InputEvent command = Native(13);
    // Set separately, because Native has no parameter for the command name.
    command.SetCommandName("Paste");
    struct Case
    {
        InputEvent native;
        const char* text;
    };
    // The character is printed as its number, so 'a' shows as 97, and its part is left out when
    // there is none. Positions are printed with one decimal, so 2 becomes 2.0. Type 42 has no name
    // and is printed as the number itself. The spacing is part of the expected text.
    const Case cases[] = {
        {Native(4, 0, 0, 1, 97, 'a'), "Event:KeyDown   Character:97   Modifiers:Shift   KeyCode:97"},
        {Native(5, 0, 0, 0, 13), "Event:KeyUp   Modifiers:None   KeyCode:13"},
        {Native(0, 1.5f, 2, 2), "Event:MouseDown   Position:(1.5, 2.0) Modifiers:Control"},
        {command, "Event:ValidateCommand  \"Paste\""},
        {Native(8), "Layout"},
        {Native(42), "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(From(c.native)->ToString()->ToUtf8(), c.text);
}
