// The title scene's small scripts in-process: the layout switch on the two
// layouts, the scene link's fade, the conditional object and the info text
// panel against the game state's switches, and the tagged list reader.
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Menus/Title/ConditionalObject.h"
#include "Game/Menus/Title/EmptyEventHandler.h"
#include "Game/Menus/Title/InfoTextPanel.h"
#include "Game/Menus/Title/LayoutVisibilitySwitch.h"
#include "Game/Menus/Title/ListRecord.h"
#include "Game/Menus/Title/SceneLink.h"
#include "Game/Menus/Title/TextFormatter.h"
#include "Game/State/GameState.h"
#include "Game/State/Tests/StateSceneTestFixture.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Aotrun;
using Game::GameState;
using KeltoEngine::GameObject;
using StateSceneTest::StateSceneTest;

namespace
{
class TitleScriptTest : public StateSceneTest
{
};
} // namespace

// The object and its child must stay active only where the flag matches the layout. 1136x640
// (about 1.78 to 1) stands for the phone and 1024x768 (about 1.33 to 1) for the tablet.
TEST_F(TitleScriptTest, TheLayoutSwitchKeepsItsObjectOnlyOnItsOwnLayout)
{
    const struct
    {
        int32_t width, height;
        bool showOnTablet, kept;
    } cases[] = {
        {1136, 640, false, true},
        {1136, 640, true, false},
        {1024, 768, false, false},
        {1024, 768, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.showOnTablet ? ", tablet object" : ", phone object"));
        // The flag is static and outlives a case. It is cleared before the size changes so that a
        // layout found for the previous case is not taken over.
        Game::ScreenScale::Statics().layoutDetected = false;
        SetScreen(c.width, c.height);
        Ref<GameObject> object = New<GameObject>("Layout Object"_s);
        Ref<GameObject> child = New<GameObject>("Child"_s);
        child->get_transform()->set_parent(object->get_transform());
        object->AddComponent<Game::LayoutVisibilitySwitch>()->showOnTablet = c.showOnTablet;
        Frame(kFrame, {});
        EXPECT_EQ(object->get_activeSelf(), c.kept);
        EXPECT_EQ(child->get_activeSelf(), c.kept) << "the whole tree";
        KeltoEngine::Object::DestroyImmediate(object);
    }
}

// Follows one tap through the fade, the load request and the finished load.
TEST_F(TitleScriptTest, TheSceneLinkFadesThenLoadsAndIgnoresASecondCall)
{
    GameState::StaticFields& s = GameState::Statics();
    // The instance is static, so the old one is kept here and put back at the end for the tests
    // that follow.
    Ref<GameState> instanceBefore = s.instance;
    // Starts from a clear flag, so that finding it set after the tap shows that the link set it.
    s.sceneLoading = false;
    SetLoadedLevel("Title");
    Ref<Game::FadePanel> panel = MakePanel();
    s.instance = panel->get_gameObject()->AddComponent<GameState>();
    s.instance->fadePanel = panel;
    // The rectangle spans 100 to 300 across and 100 to 180 down or up, so the touches at 200,140
    // land in its centre.
    Ref<GameObject> holder = MakeTexture("Link Button", KeltoEngine::Rect(100, 100, 200, 80))->get_gameObject();
    Ref<Game::SceneLink> link = holder->AddComponent<Game::SceneLink>();
    link->sceneName = "Chapter1"_s;
    PanelFrame(panel);

    // A tap on its element starts the fade; a second call meanwhile does
    // nothing.
    TouchFrame({{0, 0, 200, 140}});
    Frame(kFrame, {holder});
    TouchFrame({{0, 3, 200, 140}});
    Frame(kFrame, {holder});
    NextFrame();
    EXPECT_TRUE(s.sceneLoading);
    link->LoadLinkedScene();
    float waited = 0;
    // Steps by 0.05 seconds until a load is asked for. The limit of 2 seconds ends the loop when
    // none ever comes, and the check below then fails instead of the test hanging.
    while (LoadsAsked().empty() && waited < 2)
    {
        PanelFrame(panel, 0.05f);
        waited += 0.05f;
    }
    EXPECT_EQ(LoadsAsked(), std::vector<std::string>{"Chapter1"}) << "one load only";
    // The bound is one step under half a second, which leaves room for the frame on which the fade
    // starts or ends.
    EXPECT_GE(waited, 0.45f) << "after the half-second fade";
    EXPECT_EQ(s.previousSceneName->ToUtf8(), "Title") << "the scene left is recorded";
    // Asking for a load and finishing it are recorded apart. The extra frames let the load finish,
    // and would also bring out a second one.
    for (int frame = 0; frame < 3; ++frame)
        PanelFrame(panel);
    EXPECT_EQ(LevelsLoaded(), std::vector<std::string>{"Chapter1"});
    s.instance = instanceBefore;
    s.sceneLoading = false;
}

// A destroyed object's reference tests as false, so the reference itself tells whether the object
// was removed.
TEST_F(TitleScriptTest, TheConditionalObjectGoesOnlyWhenTheStateSaysSo)
{
    GameState::StaticFields& s = GameState::Statics();
    const bool before = s.optionalObjectsEnabled;
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep ? "kept (the default)" : "removed");
        s.optionalObjectsEnabled = keep;
        Ref<GameObject> object = New<GameObject>("Optional"_s);
        object->AddComponent<Game::ConditionalObject>();
        Frame(kFrame, {object});
        EXPECT_EQ(bool(object), keep);
    }
    s.optionalObjectsEnabled = before;
}

TEST_F(TitleScriptTest, TheInfoPanelShowsTheStatesTextOnceWhenEnabled)
{
    GameState::StaticFields& s = GameState::Statics();
    const bool enabledBefore = s.noticeEnabled;
    // The loop overwrites the static text, so the old one is held here until the last line
    // restores it.
    Handle<System::String> textBefore(s.noticeText);
    const struct
    {
        const char* what;
        bool enabled, withElement, elementDestroyed;
        bool elementOn, labelOn;
        const char* label;
    } cases[] = {
        {"off: the scene's states stay", false, true, false, false, false, "scene text"},
        {"on: both enabled, the text set", true, true, false, true, true, "changed before load"},
        {"on without an element: the label still", true, false, false, false, true, "changed before load"},
        {"on with a destroyed element", true, true, true, false, true, "changed before load"},
    };
    // Each case builds its own holder, element and label, and sets the text again because the
    // previous case ended by changing it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.noticeEnabled = c.enabled;
        s.noticeText = "changed before load"_s;
        Ref<GameObject> holder = New<GameObject>("Info"_s);
        // Kept inactive while the fields are filled in, so the panel does not start before it has
        // its element, label and text. Activating the holder further down lets it run.
        holder->SetActive(false);
        Ref<Game::InfoTextPanel> panel = holder->AddComponent<Game::InfoTextPanel>();
        Ref<KeltoEngine::GUITexture> element = MakeTexture("Info Back", KeltoEngine::Rect(0, 0, 10, 10));
        // The element and the label both start disabled, so whatever is enabled afterwards was
        // enabled by the panel.
        element->set_enabled(false);
        Ref<KeltoEngine::GUIText> label = MakeText("Info Label");
        label->set_enabled(false);
        label->set_text("scene text"_s);
        if (c.withElement)
            panel->textElement = element;
        panel->textLabel = label;
        // Destroyed only after it was assigned: the field then holds a reference to a dead object,
        // which is a different case from a field that was never set.
        if (c.elementDestroyed)
            KeltoEngine::Object::DestroyImmediate(element->get_gameObject());
        holder->SetActive(true);
        Frame(kFrame, {holder});
        // The text changes after the panel's first frame, and another frame follows. A label still
        // reading "changed before load" shows that the text is taken once and not on each frame.
        s.noticeText = "changed after start"_s;
        Frame(kFrame, {holder});
        // A destroyed element cannot be asked for its state, so that case checks the label alone.
        if (!c.elementDestroyed)
        {
            EXPECT_EQ(element->get_enabled(), c.elementOn);
        }
        EXPECT_EQ(label->get_enabled(), c.labelOn);
        EXPECT_EQ(label->get_text()->ToUtf8(), c.label);
    }
    s.noticeEnabled = enabledBefore;
    s.noticeText = textBefore.Get();
}

TEST_F(TitleScriptTest, TheEmptyScriptsDoNothingAndTheRecordStartsEmpty)
{
    Ref<GameObject> holder = New<GameObject>("Receiver"_s);
    Ref<Game::EmptyEventHandler> handler = holder->AddComponent<Game::EmptyEventHandler>();
    // Nothing is expected of the calls except that they return and leave the holder active.
    for (int32_t kind : {0, 1, 2, 3})
        handler->HandleEvent(7, kind);
    Frame(kFrame, {holder});
    EXPECT_TRUE(holder->get_activeSelf());
    Ref<System::Object> a = "first"_s, b = "second"_s;
    Ref<Game::ListRecord> record = New<Game::ListRecord>(a, b);
    // The list exists from construction and is empty, while the two arguments are kept as the same
    // objects, compared by pointer and not by content.
    ASSERT_TRUE(record->items);
    EXPECT_EQ(record->items->get_Count(), 0);
    EXPECT_EQ(record->first.Get(), a.Get());
    EXPECT_EQ(record->second.Get(), b.Get());
}

// The first start marker and the first end marker in the whole text count. In
// "</list><list>a</list>" the first end marker is at 0 and the start marker at 7, so the result is
// null although a later end marker would fit.
TEST_F(TitleScriptTest, TheTextFormatterReadsTheListBetweenTheFirstMarkers)
{
    using Parts = std::optional<std::vector<std::string>>;
    // No parts means a null result, which differs from an empty element: "<list></list>" gives an
    // array of one empty string. White space is trimmed from the whole content before it is split
    // at the commas, so "  a , b  " becomes "a " and " b".
    const struct
    {
        const char* what;
        const char* text;
        const char* name;
        Parts parts;
    } cases[] = {
        {"text around ignored", "head <list>a,b,c</list> tail", "list", std::vector<std::string>{"a", "b", "c"}},
        {"a second element not read", "<list>a</list><list>b</list>", "list", std::vector<std::string>{"a"}},
        {"end marker only", "a,b</list>", "list", std::nullopt},
        {"start marker only", "<list>a,b", "list", std::nullopt},
        {"end before start, a later end too", "</list><list>a</list>", "list", std::nullopt},
        {"a longer name is no match", "<listing>a</listing>", "list", std::nullopt},
        {"a prefix name in the text: only its own markers count", "<listing>x</listing><list>y</list>", "list",
         std::vector<std::string>{"y"}},
        {"nested start marker is content", "<list>a,<list>b</list>", "list", std::vector<std::string>{"a", "<list>b"}},
        {"empty parts kept", "<list>a,,b,</list>", "list", std::vector<std::string>{"a", "", "b", ""}},
        {"spaces kept inside, trimmed at the ends", "<list>  a , b  </list>", "list",
         std::vector<std::string>{"a ", " b"}},
        {"nothing between", "<list></list>", "list", std::vector<std::string>{""}},
        {"only white space between", "<list> \n\t </list>", "list", std::vector<std::string>{""}},
        {"another name", "<items>1,2</items>", "items", std::vector<std::string>{"1", "2"}},
    };
    Ref<Game::TextFormatter> formatter = New<Game::TextFormatter>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Array<System::String>> got =
            formatter->ExtractTaggedList(System::String::New(c.text), System::String::New(c.name));
        // A null array has no length to read, so the case ends here.
        if (!c.parts)
        {
            EXPECT_FALSE(got);
            continue;
        }
        // Stops the test on a null result, since the loop below reads the array.
        ASSERT_TRUE(got);
        std::vector<std::string> parts;
        for (int32_t i = 0; i < got->Length(); ++i)
            parts.push_back(got[i]->ToUtf8());
        EXPECT_EQ(parts, *c.parts);
    }
    // The form without a name reads the "list" markers, so "x,y" gives two parts.
    Ref<Array<System::String>> byDefault = formatter->ExtractDefaultList("<list>x,y</list>"_s);
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(byDefault->Length(), 2);
}
