// The developer options menu on the GUI pass: its sizes at the reference
// width, sections opening one at a time, the level list, the login form and
// its submit, the skin choice and the message window with its report.
#include "Game/Menus/OptionsMenu.h"
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"
#include "Game/Session/AppSession.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LinkChain.h"
#include "Game/Session/SessionHost.h"
#include "Game/Session/SessionRecord.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/PlayerPrefs.h"
#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/Tests/FakeScreenKeyboard.h"

#include "Runtime/IMGUI/GUIEventType.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DeveloperMenusTest;
using Game::OptionsMenu;
using KeltoEngine::GUISkin;

namespace
{
// Drives the options menu as a user would, by clicks and repaints, and compares what was drawn
// with the state the menu reached. MakeMenu builds the menu on a screen of a chosen size and runs
// its first frame. Clicks then go in by caption, and RepaintButtons returns the buttons of a fresh
// repaint while leaving its toggles and style draws for the test to take. The message window is
// open after the first frame and takes the input of buttons beneath it, so tests that click the
// menu itself close it first.
const char* const kMainButtons[] = {"Levels", "Login", "Skins", "Information", "Web page", "Quit"};
// In the order they stand on screen: the spacing check takes neighbours here as neighbours in the
// level view.
const char* const kLevels[] = {"Title", "Chapter1", "Chapter2", "ChapterB1"};

class OptionsMenuTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    // The menu on its own object after its first frame (Awake and Start).
    Ref<OptionsMenu> MakeMenu(Ref<Array<GUISkin>> skins = Array<GUISkin>::New(1), int32_t width = 800,
                              int32_t height = 600)
    {
        // The size has to be set before the first frame, in which the menu works out its unit and
        // both window rectangles.
        SetScreen(width, height);
        m_Object = New<KeltoEngine::GameObject>("Options"_s);
        Ref<OptionsMenu> menu = m_Object->AddComponent<OptionsMenu>();
        // Assigned between AddComponent and the first frame, so that the menu starts with its skin
        // slots in place.
        menu->skins = skins;
        Frame(kFrame, {m_Object});
        return menu;
    }
    // The controls of one repaint.
    static std::vector<DrawnControl> RepaintButtons()
    {
        // Draws pile up until they are taken, so whatever earlier frames and clicks left is
        // dropped first. After the return, the toggles and style draws of this one repaint still
        // wait for TakeToggles and TakeStyleDraws.
        TakeButtons();
        TakeToggles();
        TakeStyleDraws();
        Repaint();
        return TakeButtons();
    }
    // Keeps the drawing order, which tells apart buttons that share a caption: of the two Login
    // buttons, at(0) is the section button and at(1) the submit button under the form. An absent
    // caption gives an empty vector, so a caller's at(0) throws and the test fails.
    static std::vector<DrawnControl> Named(const std::vector<DrawnControl>& drawn, const std::string& caption)
    {
        std::vector<DrawnControl> named;
        std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(named),
                     [&](const DrawnControl& c) { return c.caption == caption; });
        return named;
    }
    // Looks for a draw of exactly this size, whatever its style or position. Comparing floats with
    // == works here because the expected sizes are whole pixels.
    static bool HasStyleDraw(const std::vector<StyleDraw>& draws, float width, float height)
    {
        return std::any_of(draws.begin(), draws.end(),
                           [&](const StyleDraw& d) { return d.width == width && d.height == height; });
    }
    // The default skin's text fields of a repaint, in drawing order.
    static std::vector<StyleDraw> TextFields(const std::vector<StyleDraw>& draws)
    {
        // Styles are recorded by native pointer, so a field is found here if the engine's default
        // skin drew it. That holds for the tests that stay on skin slot 0.
        void* field = KeltoEngine::GUIUtility::GetDefaultSkin()->get_textField()->NativePointer();
        std::vector<StyleDraw> fields;
        std::copy_if(draws.begin(), draws.end(), std::back_inserter(fields), [&](const StyleDraw& d) { return d.style == field; });
        return fields;
    }

    // The object of the latest MakeMenu call. Another call replaces the reference without
    // destroying the earlier object.
    Ref<KeltoEngine::GameObject> m_Object;
};
} // namespace

TEST_F(OptionsMenuTest, AtTheReferenceWidthEveryPartHasItsSize)
{
    Ref<OptionsMenu> menu = MakeMenu();
    EXPECT_EQ(menu->unit, 8);
    // In units of 8 the window is 80 by 50 at (10, 4), which leaves the same margin left and
    // right: 800 - 2 * 80 = 640.
    EXPECT_EQ(menu->mainWindowRect.ToString()->ToUtf8(), "(x:80.00, y:32.00, width:640.00, height:400.00)");
    // Centred on the 800 x 600 screen: (800 - 480) / 2 = 160 and (600 - 224) / 2 = 188.
    EXPECT_EQ(menu->messageWindowRect.ToString()->ToUtf8(), "(x:160.00, y:188.00, width:480.00, height:224.00)");

    // At start: the six buttons, the open login column and the message window.
    std::vector<DrawnControl> buttons = RepaintButtons();
    // Taken before the next RepaintButtons, which would throw these draws away.
    std::vector<StyleDraw> styles = TakeStyleDraws();
    for (const char* caption : kMainButtons)
    {
        const DrawnControl button = Named(buttons, caption).at(0);
        EXPECT_EQ(std::make_pair(button.width, button.height), std::make_pair(128.0f, 32.0f)) << caption;
    }
    // One unit less than the main window each way: 640 - 8 and 400 - 8.
    EXPECT_TRUE(HasStyleDraw(styles, 632, 392)) << "the main scroll view";
    for (const DrawnControl& button : {Named(buttons, "Delete saved data").at(0), Named(buttons, "Login").at(1)})
        EXPECT_EQ(std::make_pair(button.width, button.height), std::make_pair(160.0f, 32.0f)) << button.caption;
    const std::vector<StyleDraw> fields = TextFields(styles);
    ASSERT_EQ(fields.size(), 2u) << "user name and password";
    for (const StyleDraw& field : fields)
        EXPECT_EQ(std::make_pair(field.width, field.height), std::make_pair(160.0f, 32.0f));
    const DrawnControl close = Named(buttons, "Close").at(0);
    EXPECT_EQ(close.height, 48);
    // Counted inside the message window, whose own top is at 188 on the screen, so the button
    // begins where the view above it ends.
    EXPECT_EQ(close.y, 128) << "under the 128-pixel message view";
    EXPECT_TRUE(HasStyleDraw(styles, close.width, 128)) << "the message view";

    // The level list: a 592 x 96 view of four 48-pixel buttons 20 pixels apart.
    ASSERT_TRUE(Click("Close"));
    ASSERT_TRUE(Click("Levels"));
    buttons = RepaintButtons();
    styles = TakeStyleDraws();
    EXPECT_TRUE(HasStyleDraw(styles, 592, 96)) << "the level view";
    // The gap is measured from the right edge of the button before, so the check holds whatever
    // widths the captions lead to.
    for (size_t j = 0; j < std::size(kLevels); ++j)
    {
        const DrawnControl level = Named(buttons, kLevels[j]).at(0);
        EXPECT_EQ(level.height, 48) << kLevels[j];
        if (j > 0)
        {
            const DrawnControl before = Named(buttons, kLevels[j - 1]).at(0);
            EXPECT_EQ(level.x - (before.x + before.width), 20) << "space before " << kLevels[j];
        }
    }

    ASSERT_TRUE(Click("Information"));
    RepaintButtons();
    EXPECT_TRUE(HasStyleDraw(TakeStyleDraws(), 592, 192)) << "the information view";

    ASSERT_TRUE(Click("Skins"));
    RepaintButtons();
    const std::vector<DrawnControl> toggles = TakeToggles();
    // MakeMenu's default array has one slot, and an empty slot still gets its toggle.
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(std::make_pair(toggles[0].width, toggles[0].height), std::make_pair(160.0f, 32.0f));
}

// A section button opens its section in place of the one that was open, and a second click on it
// closes the section again.
TEST_F(OptionsMenuTest, SectionButtonsKeepAtMostOneSectionOpen)
{
    Ref<OptionsMenu> menu = MakeMenu();
    EXPECT_EQ(menu->openSection, menu->loginMask) << "the login form is open at start";
    // The message window lies over the lower buttons and takes their input.
    EXPECT_FALSE(Click("Information"));
    EXPECT_EQ(menu->openSection, menu->loginMask);
    ASSERT_TRUE(Click("Close"));
    // Each row gives the state after its click, and the rows build on one another. The open values
    // are masks, with 0 for no section: the first Login click closes the form that was open at
    // start, the last one opens it again as 16. Web page and Quit leave the open section at 1.
    // Quits and addresses are running totals, so they stay at 1 in the rows after their click.
    const struct
    {
        const char* button;
        int32_t open;
        int32_t quits;
        size_t addresses;
    } steps[] = {
        {"Login", 0, 0, 0},           {"Levels", 1, 0, 0},     {"Skins", 256, 0, 0}, {"Information", 4096, 0, 0},
        {"Information", 0, 0, 0},     {"Levels", 1, 0, 0},     {"Web page", 1, 0, 1}, {"Quit", 1, 1, 1},
        {"Login", 16, 1, 1},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.button);
        ASSERT_TRUE(Click(step.button));
        EXPECT_EQ(menu->openSection, step.open);
        EXPECT_EQ(Quits(), step.quits);
        EXPECT_EQ(OpenedAddresses().size(), step.addresses);
    }
    EXPECT_EQ(OpenedAddresses().at(0), "https://www.example.org/");
    // Opening the level section must not load a level by itself.
    EXPECT_TRUE(Loads().empty());
}

TEST_F(OptionsMenuTest, ALevelButtonShowsTheLoadingMessageAndLoadsByName)
{
    Ref<OptionsMenu> menu = MakeMenu();
    ASSERT_TRUE(Click("Close"));
    EXPECT_FALSE(menu->showMessageWindow);
    EXPECT_TRUE(Named(RepaintButtons(), "Close").empty()) << "a closed message window is not drawn";
    ASSERT_TRUE(Click("Levels"));
    ASSERT_TRUE(Click("Chapter2"));
    // Counted from 0 in the level list: Title is 0, Chapter1 is 1, Chapter2 is 2.
    EXPECT_EQ(menu->selectedLevel, 2);
    EXPECT_TRUE(menu->showMessageWindow);
    EXPECT_EQ(menu->messageText->ToUtf8(), "Loading Chapter2");
    // An assertion rather than an expectation, because the next lines index the list and must not
    // run when it is empty.
    ASSERT_EQ(Loads().size(), 1u);
    EXPECT_EQ(Loads()[0].name, "Chapter2");
    EXPECT_FALSE(Loads()[0].additive);
    EXPECT_EQ(Named(RepaintButtons(), "Close").size(), 1u) << "shown again with the new text";
}

TEST_F(OptionsMenuTest, TheReportListsEveryResolutionThenTheScreenAndTheWindow)
{
    const struct
    {
        std::vector<std::pair<int32_t, int32_t>> sizes;
        const char* report;
    } cases[] = {
        {{}, "Supported resolutions:\nScreen: 800 x 600\nWindow: (x:80.00, y:32.00, width:640.00, height:400.00)"},
        {{{1136, 640}, {2048, 1536}},
         "Supported resolutions:\n1136 x 640\n2048 x 1536\nScreen: 800 x 600\nWindow: (x:80.00, y:32.00, width:640.00, "
         "height:400.00)"},
    };
    for (const auto& c : cases)
    {
        // Set before the menu is made, since the report is composed in its first frame: the text
        // is compared with no click in between. With no resolutions the Screen line follows the
        // heading directly.
        SetResolutions(c.sizes);
        Ref<OptionsMenu> menu = MakeMenu();
        EXPECT_TRUE(menu->showMessageWindow);
        EXPECT_EQ(menu->messageText->ToUtf8(), c.report);
    }
}

TEST_F(OptionsMenuTest, UserNameAndPasswordTakeAtMostTenCharacters)
{
    Ref<OptionsMenu> menu = MakeMenu();
    ASSERT_TRUE(Click("Close"));
    FakeScreenKeyboard& keyboard = FakeScreenKeyboard::Install();
    // Pairs a field's place in the drawing order with the member it edits, so that one loop can
    // check both through a pointer to member.
    const struct
    {
        size_t field;
        Ref<System::String> OptionsMenu::*value;
    } fields[] = {{0, &OptionsMenu::userName}, {1, &OptionsMenu::password}};
    for (const auto& f : fields)
    {
        SCOPED_TRACE(f.field);
        RepaintButtons();
        // Looked up again for each field, because the tap needs the centre of the field as it is
        // drawn now.
        const std::vector<StyleDraw> drawn = TextFields(TakeStyleDraws());
        ASSERT_EQ(drawn.size(), 2u);
        MouseEvent(kGUIMouseDown, drawn[f.field].centre);
        ASSERT_TRUE(keyboard.active) << "a tap on the field opens the keyboard";
        // Sixteen characters, of which the first ten, a to j, are kept.
        keyboard.text = "abcdefghijklmnop";
        keyboard.done = true;
        // The field takes over the keyboard's text while the GUI pass runs, so the member is
        // compared after the repaints.
        Repaint();
        Repaint();
        EXPECT_EQ(((*menu).*(f.value))->ToUtf8(), "abcdefghij");
    }
    FakeScreenKeyboard::Remove();
}

TEST_F(OptionsMenuTest, TheDeleteButtonRemovesEveryPreference)
{
    using KeltoEngine::PlayerPrefs;
    Ref<OptionsMenu> menu = MakeMenu();
    ASSERT_TRUE(Click("Close"));
    // One integer and one string, so that the deletion is seen for both kinds of value.
    PlayerPrefs::SetInt("settings"_s, 3);
    PlayerPrefs::SetString("recordName"_s, "someone"_s);
    ASSERT_TRUE(Click("Delete saved data"));
    EXPECT_FALSE(PlayerPrefs::HasKey("settings"_s));
    EXPECT_FALSE(PlayerPrefs::HasKey("recordName"_s));
}

TEST_F(OptionsMenuTest, SubmitReachesTheHostOnlyThroughATaggedSessionHost)
{
    using Game::SessionHost;
    // The cases keep two conditions apart. A host on the tagged object decides whether a submit
    // arrives, while the debug flag decides whether it is logged. The release case therefore
    // expects a session that took the request but no log line.
    const struct
    {
        const char* what;
        bool tagged, withHost, debug;
        bool sent;
    } cases[] = {
        {"no tagged object", false, false, true, false},
        {"a tagged object without a host", true, false, true, false},
        {"a tagged host", true, true, true, true},
        {"a tagged host in a release build", true, true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetDebugBuild(c.debug);
        // The statics outlive a round: a session or host left by the previous case would otherwise
        // count for this one.
        SessionHost::Statics().session = nullptr;
        SessionHost::Statics().liveHost = nullptr;
        Game::AppSession::cctor();
        Ref<KeltoEngine::GameObject> host = New<KeltoEngine::GameObject>("Host"_s);
        if (c.tagged)
            TagAsHost(host);
        if (c.withHost)
            host->AddComponent<SessionHost>(); // its Awake creates the session
        Ref<OptionsMenu> menu = MakeMenu();
        menu->userName = "ann"_s;
        menu->password = "pw-secret"_s;
        ASSERT_TRUE(Click("Close"));
        // Cleared after the set-up, so that the text searched below comes from the submits.
        Log().Clear();
        ASSERT_TRUE(Click("Login", 1)) << "the submit button under the form";
        Ref<Game::AppSession> session = SessionHost::Statics().session;
        // The menu must not create a session on its own: one exists exactly when a SessionHost was
        // added.
        EXPECT_EQ(bool(session), c.withHost);
        if (session)
        {
            EXPECT_TRUE(Game::SessionRecord::HasFlags(uint32_t(session->sessionFlags), Game::AppSession::StartedFlag))
                << "the host took the request";
            EXPECT_EQ(Game::AppSession::Statics().chain->gatewayLink->loginName->ToUtf8(), "ann");
            // A second submit while the first is pending: the host refuses it.
            menu->userName = "bob"_s;
            ASSERT_TRUE(Click("Login", 1));
            EXPECT_EQ(Game::AppSession::Statics().chain->gatewayLink->loginName->ToUtf8(), "ann");
        }
        const std::string log = Log().Text();
        EXPECT_EQ(log.find("pw-secret"), std::string::npos) << "the password is never logged";
        EXPECT_EQ(log.find("Login as ann") != std::string::npos, c.sent && c.debug) << log;
        // A refused submit is logged too, so bob appears in the debug case with a host although
        // the link's login name stayed ann. Without a host neither name may appear.
        EXPECT_EQ(log.find("Login as bob") != std::string::npos, c.sent && c.debug) << "each submit goes to the host";
        // Both objects go before the next case, where a leftover tagged object could be found in
        // place of the new one.
        KeltoEngine::Object::DestroyImmediate(host);
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
    // Other tests share these statics, so the last round's session and host are not left in them.
    SessionHost::Statics().session = nullptr;
    SessionHost::Statics().liveHost = nullptr;
}

TEST_F(OptionsMenuTest, TheChosenSkinSlotIsAppliedInEveryLaterPass)
{
    auto newSkin = [](const char* name) {
        Ref<GUISkin> skin = KeltoEngine::ScriptableObject::CreateInstance<GUISkin>();
        skin->set_name(System::String::New(name));
        return skin;
    };
    // The four slots cover different contents: 0 and 1 hold live skins, 2 stays null, and 3 holds
    // a skin that is destroyed once the menu is running.
    Ref<Array<GUISkin>> skins = Array<GUISkin>::New(4);
    (*skins)[0] = newSkin("Zero").Get();
    (*skins)[1] = newSkin("One").Get();
    Ref<GUISkin> doomed = newSkin("Doomed");
    (*skins)[3] = doomed.Get();
    Ref<OptionsMenu> menu = MakeMenu(skins);
    ASSERT_TRUE(Click("Close"));
    ASSERT_TRUE(Click("Skins"));
    // The slot keeps its reference to the destroyed skin. The menu has to treat that like an empty
    // slot, both in the toggle's caption and when drawing.
    KeltoEngine::Object::DestroyImmediate(doomed);

    // Which skin drew the main scroll view in a repaint.
    auto drawnBy = [](Ref<GUISkin> skin) {
        // A skin is recognised by the native pointer of its scroll view style, and the size
        // singles out the main view. The call uses up the recorded style draws, so each use needs
        // its own repaint before it.
        void* view = skin->get_scrollView()->NativePointer();
        const std::vector<StyleDraw> draws = TakeStyleDraws();
        return std::any_of(draws.begin(), draws.end(),
                           [&](const StyleDraw& d) { return d.style == view && d.width == 632 && d.height == 392; });
    };
    Ref<GUISkin> engineDefault = KeltoEngine::GUIUtility::GetDefaultSkin();
    RepaintButtons();
    const std::vector<DrawnControl> toggles = TakeToggles();
    std::vector<std::string> captions;
    for (const DrawnControl& t : toggles)
        captions.push_back(t.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Zero", "One", "(no skin)", "(no skin)"}));
    ASSERT_EQ(toggles.size(), 4u);
    EXPECT_TRUE(toggles[0].value && !toggles[1].value) << "slot 0 is chosen at start";
    RepaintButtons();
    EXPECT_TRUE(drawnBy(engineDefault)) << "slot 0 sets no skin, even one that holds a skin";

    // Played in order, each choice on top of the last. The nth value separates the two toggles
    // captioned "(no skin)": 0 is the empty slot 2 and 1 the destroyed slot 3. The first of them
    // also shows that the skin of slot 1 does not linger once another slot is chosen.
    const struct
    {
        const char* toggle;
        size_t nth;
        int32_t index;
        Ref<GUISkin> drawing;
    } choices[] = {
        {"One", 0, 1, (*skins)[1]},
        {"One", 0, 1, (*skins)[1]}, // switching the chosen one off changes nothing
        {"(no skin)", 0, 2, engineDefault},
        {"(no skin)", 1, 3, engineDefault},
    };
    for (const auto& choice : choices)
    {
        SCOPED_TRACE(choice.toggle);
        ASSERT_TRUE(Click(choice.toggle, choice.nth));
        EXPECT_EQ(menu->skinIndex, choice.index);
        // Two repaints after the click: a skin set just once, in the pass that handled the click,
        // would not show in both.
        for (int pass = 0; pass < 2; ++pass)
        {
            RepaintButtons();
            EXPECT_TRUE(drawnBy(choice.drawing)) << "pass " << pass;
        }
    }
}
