// The chapter-unlock notice over the result screen: texts or pictures by
// language, closing by the action key or the close button, two pending
// notices chained through the owner, and hiding that leaves the navigator.
#include "Game/Battle/Dialogs/Tests/ResultScreenFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <string>
#include <vector>

namespace ResultTest
{
namespace
{
using Game::GameData;
using Strings = std::vector<std::string>;

// The tests here drive the inherited screen and notice as a pair. Open hands the notice its owner
// and hides that owner, Show puts the notice up, and a close brings the owner back, which may then
// start the next notice.
class MenuPanelATest : public ResultScreenTest
{
protected:
    void ShowScreen()
    {
        // The screen has to be started before Show. The result of TakeCalls is dropped, so a later
        // TakeCalls lists what the notice caused and not the sounds of the screen appearing.
        StartScreen();
        screen->Show(true);
        TakeCalls();
    }
    bool NoticeShown() const { return notice->get_gameObject()->get_activeSelf(); }
};

TEST_F(MenuPanelATest, TheNoticeShowsTextsInLanguageZeroAndPicturesInTheOthers)
{
    const GameData::StaticFields& data = GameData::Statics();
    for (int32_t language : {0, 2})
    {
        SCOPED_TRACE(language);
        S().languageIndex = language;
        ShowScreen();
        // The last two numbers pick the content: 1 is the mode and 2 the chapter within it, hence
        // modeTitles[1] and chapterTitles[1][2] below.
        notice->Open(screen->get_gameObject(), 1, 1, 2);
        notice->Show(true);
        const bool texts = language == 0;
        EXPECT_EQ(notice->modeTitleText->get_enabled(), texts);
        EXPECT_EQ(notice->chapterText->get_enabled(), texts);
        EXPECT_EQ(notice->modeTitleImage->get_enabled(), !texts);
        EXPECT_EQ(notice->chapterImage->get_enabled(), !texts);
        // The card picture is checked outside the language branch because both languages use the
        // same one.
        EXPECT_EQ(NameOf(notice->cardImage->get_texture()),
                  Game::MenuPanelA::kCardPathPrefix + Game::ItemScrollMenu::Statics().unlockedCardImages[1][2]->ToUtf8());
        if (texts)
        {
            EXPECT_EQ(TextOf(notice->modeTitleText), data.modeTitles[1]->ToUtf8());
            EXPECT_EQ(TextOf(notice->chapterText), data.chapterTitles[1][2]->ToUtf8());
        }
        else
        {
            EXPECT_EQ(NameOf(notice->modeTitleImage->get_texture()), data.modeTitleImages[1]->ToUtf8());
            EXPECT_EQ(NameOf(notice->chapterImage->get_texture()), data.chapterTitleImages[1][2]->ToUtf8());
        }
        EXPECT_TRUE(screen->inputBlocked) << "opening hides the owner";
        EXPECT_FALSE(screen->screenRoot->get_activeSelf());
    }
}

TEST_F(MenuPanelATest, TheActionKeyOnRowZeroOrATapOnCloseClosesAndShowsTheOwner)
{
    Ref<Game::GridNavigator> navigator = EnableNavigator();
    for (bool byKey : {true, false})
    {
        SCOPED_TRACE(byKey ? "action key" : "tap");
        ShowScreen();
        notice->Open(screen->get_gameObject(), 1, 0, 1);
        notice->Show(true);
        EXPECT_EQ(navigator->entries->get_Count(), 1) << "the close button alone";
        // Both ways of closing must end in the same state, so the checks after this branch are
        // shared.
        if (byKey)
        {
            // The key is read under platform 7. One frame runs with it down and one with it up, so
            // no held key reaches the next pass, and platform 8 is put back for the tap.
            SetPlatform(7);
            Key("x", true);
            SceneBehavioursTest::Frame(kFrame, {notice->get_gameObject()});
            Key("x", false);
            SceneBehavioursTest::Frame(kFrame, {notice->get_gameObject()});
            SetPlatform(8);
        }
        else
            TapClose();
        EXPECT_FALSE(NoticeShown());
        EXPECT_EQ(TakeCalls(), Strings{"sound 1"});
        EXPECT_FALSE(screen->inputBlocked) << "the owner is shown again";
        EXPECT_TRUE(screen->screenRoot->get_activeSelf());
        EXPECT_EQ(navigator->entries->get_Count(), 5) << "the owner's navigator again";
    }
}

TEST_F(MenuPanelATest, TwoPendingNoticesFollowOneAnotherThroughTheOwner)
{
    ShowScreen();
    // The index is the mode and the value its chapter. Entry 0 holds 1 and gives
    // chapterTitles[0][1], the -1 at entry 1 is skipped, and entry 2 holds 0 and gives
    // chapterTitles[2][0]. Entry 3 brings no third notice.
    screen->openedChapters = Array<int32_t>::New({1, -1, 0, 1});
    screen->ShowNextUnlockNotice();
    Wait(0.8f);
    ASSERT_TRUE(NoticeShown());
    EXPECT_EQ(TextOf(notice->chapterText), GameData::Statics().chapterTitles[0][1]->ToUtf8());
    TapClose();
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(screen->unlockNoticePending) << "the owner waits for the second";
    Wait(0.8f);
    ASSERT_TRUE(NoticeShown());
    EXPECT_EQ(TextOf(notice->modeTitleText), GameData::Statics().modeTitles[2]->ToUtf8());
    EXPECT_EQ(TextOf(notice->chapterText), GameData::Statics().chapterTitles[2][0]->ToUtf8());
    TapClose();
    EXPECT_FALSE(screen->unlockNoticePending) << "none left";
    EXPECT_FALSE(screen->inputBlocked);
    // A wait longer than the 0.8 s that brought up the earlier notices shows that nothing is still
    // queued.
    Wait(1.0f);
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(TakeCalls(), (Strings{"sound 1", "sound 1"}));
}

TEST_F(MenuPanelATest, HidingTheNoticeLeavesTheNavigatorAlone)
{
    Ref<Game::GridNavigator> navigator = EnableNavigator();
    ShowScreen();
    // The cursor is put on row 1 so that a rebuilt navigator, or a cursor sent back to row 0,
    // would be noticed.
    navigator->Select(0, 1);
    notice->Show(false);
    EXPECT_EQ(navigator->entries->get_Count(), 5);
    EXPECT_EQ(navigator->GetColumn(), 0);
    EXPECT_EQ(navigator->GetRow(), 1);
}

// An owner object without a result screen: the notice still shows and closes.
TEST_F(MenuPanelATest, AnOwnerWithoutItsScreenIsSkipped)
{
    ShowScreen();
    Ref<KeltoEngine::GameObject> stranger = New<KeltoEngine::GameObject>("Stranger"_s);
    notice->Open(stranger, 1, 0, 1);
    notice->Show(true);
    // Open was given a live object, yet owner is null: it holds the result screen found on that
    // object, not the object itself. With no owner there is nothing to hide, so the real screen
    // keeps its input.
    EXPECT_FALSE(notice->owner);
    EXPECT_FALSE(screen->inputBlocked);
    TapClose();
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(TakeCalls(), Strings{"sound 1"});
}
} // namespace
} // namespace ResultTest
