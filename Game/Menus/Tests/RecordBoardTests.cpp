// The record board, its rows and the record card in-process, over the
// select screen's fixture (a save store of its own, restarts): the rows'
// layout and fill from the game state, which rows open an editable card,
// the card's pickers, and what closing a changed card stores, saves and
// sends.
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Menus/LevelMenuB.h"
#include "Game/Menus/LevelMenuC.h"
#include "Game/Menus/LevelMenuD.h"
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Core/YieldInstructions.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/GcAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RecordBoardTest
{
using namespace Aotrun;
using Game::GameState;
using Game::LevelMenuB;
using Game::LevelMenuC;
using Game::LevelMenuD;
using Game::RecordEntry;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

// "board 3", "card 0", "send <badge> <icon>", in call order.
std::vector<std::string> s_Calls;

// Notes the sound before the base handles it, so one list shows the order of sounds and sends
// across board, card and record screen. In these tests the board's 0 goes with opening a card, its
// 3 with closing one or going back.
class RecordingBoard : public LevelMenuC
{
    KELTO_MANAGED_CLASS(RecordingBoard, LevelMenuC)

public:
    void PlaySound(int32_t index) override
    {
        s_Calls.push_back("board " + std::to_string(index));
        LevelMenuC::PlaySound(index);
    }
};

// Same scheme for the card: 0 for a tap on an arrow, 3 for the close button. On a close, "card 3"
// has to come before "board 3".
class RecordingCard : public LevelMenuD
{
    KELTO_MANAGED_CLASS(RecordingCard, LevelMenuD)

public:
    void PlaySound(int32_t index) override
    {
        s_Calls.push_back("card " + std::to_string(index));
        LevelMenuD::PlaySound(index);
    }
};

// Notes the submission and does not call the base. The arguments arrive badge first, the reverse
// of the stored order, where the icon comes first.
class RecordingRecordScreen : public Game::RecordScreen
{
    KELTO_MANAGED_CLASS(RecordingRecordScreen, Game::RecordScreen)

public:
    void SubmitProfile(Ref<System::String> badgeText, Ref<System::String> iconText) override
    {
        s_Calls.push_back("send " + badgeText->ToUtf8() + " " + iconText->ToUtf8());
    }
};
} // namespace RecordBoardTest

KELTO_REGISTER_CLASS(RecordBoardTest::RecordingBoard, "Assembly-CSharp", "RecordBoardTests", "RecordingBoard") {}
KELTO_REGISTER_CLASS(RecordBoardTest::RecordingCard, "Assembly-CSharp", "RecordBoardTests", "RecordingCard") {}
KELTO_REGISTER_CLASS(RecordBoardTest::RecordingRecordScreen, "Assembly-CSharp", "RecordBoardTests",
                     "RecordingRecordScreen")
{
}

namespace RecordBoardTest
{
namespace
{
// Rows 0 to 9 show recordBooks entries 0 to 9; row 10 shows the player's own record, built from
// recordName and recordValues.
constexpr int32_t kRows = 11;
// Row 0's parts as the scene places them; the other rows start elsewhere.
const Vector2 kRankAt(100, 500), kNameAt(300, 500), kValueAt(700, 500);
const Rect kEmblemAt(200, 490, 32, 32), kAreaAt(80, 485, 800, 40);
// Overlaps the area of row 10 (x from 80, y 35 to 75), but taps go to the centre: (70, 45) here
// lies left of that row, and the row's own centre (480, 55) lies right of this button.
const Rect kBack(20, 20, 100, 50);
const Rect kClose(1000, 560, 60, 60);
// The card's arrows: first previous, first next, second previous, second next.
const Rect kArrows[] = {{100, 300, 40, 40}, {300, 300, 40, 40}, {500, 300, 40, 40}, {700, 300, 40, 40}};

// Builds either a lone card or a whole board and drives it frame by frame. Build once per test:
// Step hands out 13 fixed slots, so objects added by a second board would get no update.
class RecordBoardTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the lines below write into the game state it prepares.
        SelectScreenTest::SetUp();
        s_Calls.clear();
        S().recordName = "me"_s;
        // Index 0 is the icon, 1 the badge, 4 is stat3 and 6 is stat5. The numbers all differ, so
        // a test can tell which one a text or an entry took.
        S().recordValues = Row({1, 2, 30, 40, 50, 60, 70});
        // The stat5 values run from 10 down to 1 and never reach 0, because a row whose stat5 is 0
        // is hidden.
        for (int32_t i = 0; i < 10; ++i)
            S().recordBooks[i] = Entry("player " + std::to_string(i), 0, 0, 10 - i);
    }

    static Ref<RecordEntry> Entry(const std::string& id, int32_t icon, int32_t badge, int32_t stat5)
    {
        Ref<RecordEntry> entry = New<RecordEntry>();
        entry->playerId = System::String::New(id);
        entry->iconIndex = icon;
        entry->badgeIndex = badge;
        // stat1 and stat3 are fixed and distinct so that the card's value texts can be told apart:
        // texts 2, 4 and 6 must read 11, 33 and the stat5 passed in.
        entry->stat1 = 11;
        entry->stat3 = 33;
        entry->stat5 = stat5;
        return entry;
    }
    static Ref<Array<KeltoEngine::Texture>> Pictures(const char* prefix, int32_t count)
    {
        // The number in the name is the picture's index, so a test can read from the texture shown
        // which entry was picked.
        Ref<Array<KeltoEngine::Texture>> pictures = Array<KeltoEngine::Texture>::New(count);
        for (int32_t i = 0; i < count; ++i)
            pictures[i] = Picture(prefix + std::to_string(i));
        return pictures;
    }

    // The card on its own object under the card group; its Start runs in
    // the next frame.
    Ref<RecordingCard> MakeCard(bool withClose)
    {
        // Kept as a member because the board needs the same group: hiding it deactivates the card
        // object below it, and Step then skips the card.
        m_CardGroup = New<GameObject>("Card Group"_s);
        Ref<GameObject> object = New<GameObject>("Card"_s);
        object->get_transform()->set_parent(m_CardGroup->get_transform());
        Ref<RecordingCard> card = object->AddComponent<RecordingCard>();
        card->firstEmblemImage = MakeTexture("First Emblem", Rect(100, 400, 64, 64));
        card->firstPrevTexture = MakeTexture("First Prev", kArrows[0]);
        card->firstNextTexture = MakeTexture("First Next", kArrows[1]);
        card->nameText = MakeText("Card Name");
        card->secondEmblemImage = MakeTexture("Second Emblem", Rect(500, 400, 64, 64));
        card->secondPrevTexture = MakeTexture("Second Prev", kArrows[2]);
        card->secondNextTexture = MakeTexture("Second Next", kArrows[3]);
        card->valueText2 = MakeText("Value 2");
        card->valueText3 = MakeText("Value 3");
        card->valueText4 = MakeText("Value 4");
        card->valueText5 = MakeText("Value 5");
        card->valueText6 = MakeText("Value 6");
        // Left out, closeTexture stays unset and the card ends up without a closeButton.
        if (withClose)
            card->closeTexture = MakeTexture("Close", kClose);
        // The two lists differ in length, so an index wrapped by the wrong list's length would
        // show: the last icon is 2, the last badge 3.
        card->firstTextures = Pictures("icon ", 3);
        card->secondTextures = Pictures("badge ", 4);
        // Takes slot 0 of Step's list; a board's rows and the board itself follow.
        m_Updated.push_back(object);
        return card;
    }

    // The board, eleven rows under the list group and the card, awake (the
    // rows laid out); one frame starts them all.
    Ref<RecordingBoard> MakeBoard()
    {
        Ref<RecordingCard> card = MakeCard(true);
        Ref<GameObject> object = New<GameObject>("Board"_s);
        // Inactive while it is filled: on an active object AddComponent would run Awake at once,
        // before there are rows to lay out. SetActive(true) below wakes it with every reference in
        // place.
        object->SetActive(false);
        Ref<RecordingBoard> board = object->AddComponent<RecordingBoard>();
        board->listGroup = New<GameObject>("List Group"_s);
        board->rows = Array<LevelMenuB>::New(kRows);
        m_Highlight = Wrap<KeltoEngine::Material>(NewTextMaterial("Highlight"));
        // A font of their own: a text without one draws with the default
        // font's material whatever it was given.
        Ref<KeltoEngine::Font> font = Wrap<KeltoEngine::Font>(NewLayoutTestFont());
        for (int32_t i = 0; i < kRows; ++i)
        {
            Ref<GameObject> rowObject = New<GameObject>(System::String::New("Row " + std::to_string(i)));
            rowObject->get_transform()->set_parent(board->listGroup->get_transform());
            Ref<LevelMenuB> row = rowObject->AddComponent<LevelMenuB>();
            row->primaryValueText = MakeText("Rank");
            row->nameText = MakeText("Name");
            row->secondaryValueText = MakeText("Value");
            for (const Ref<KeltoEngine::GUIText>& text : {row->primaryValueText, row->nameText, row->secondaryValueText})
                text->set_font(font);
            // The other rows differ from row 0 in size as well as place, so a layout that only
            // moved them would leave them 5 by 5 and fail the inset checks.
            row->emblemImage = MakeTexture("Emblem", i == 0 ? kEmblemAt : Rect(0, 0, 5, 5));
            row->touchArea = MakeTexture("Area", i == 0 ? kAreaAt : Rect(0, 0, 5, 5));
            // All rows share one material; which texts end up drawing with it is left to the
            // board. The loop sets neither owner nor rowIndex, since the board has to assign both.
            row->highlightMaterial = m_Highlight;
            if (i == 0)
            {
                row->primaryValueText->set_pixelOffset(kRankAt);
                row->primaryValueText->set_text("1st"_s);
                row->nameText->set_pixelOffset(kNameAt);
                row->secondaryValueText->set_pixelOffset(kValueAt);
            }
            board->rows[i] = row;
            m_Updated.push_back(rowObject);
        }
        board->card = card;
        board->cardGroup = m_CardGroup;
        // The link back to the board is what lets the card's close button close it; without an
        // owner the button only sounds.
        card->owner = board;
        board->backButtonTexture = MakeTexture("Back", kBack);
        // Named apart from the card's "badge" pictures, so a test sees whether a texture came from
        // the board's list or the card's. With four entries, badge index 9 is out of range.
        board->emblemTextures = Pictures("board badge ", 4);
        board->recordBook = New<GameObject>("Record Screen"_s)->AddComponent<RecordingRecordScreen>();
        object->SetActive(true);
        m_Updated.push_back(object);
        // The first frame runs the Start methods. Whatever they log is dropped afterwards, so each
        // test begins with an empty call list.
        Step();
        s_Calls.clear();
        return board;
    }

    void Step()
    {
        // Only active objects get their update, as in the player; an idle
        // object stands in for the others.
        if (!m_Idle)
            m_Idle = New<GameObject>("Idle"_s);
        // Slots past the end of m_Updated, as with a lone card, also fall back to the idle object.
        auto at = [&](size_t i) {
            return i < m_Updated.size() && m_Updated[i]->get_activeInHierarchy() ? m_Updated[i] : m_Idle;
        };
        // The slots are written out by hand: the card, eleven rows and the board. Changing kRows
        // stops the build here until the list below is adapted.
        static_assert(kRows + 2 == 13, "one entry per updated object");
        // All slots are chosen before the frame runs, so an object that becomes active during a
        // step gets its first update in the next one.
        SceneBehavioursTest::Frame(kFrame, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9),
                                            at(10), at(11), at(12)});
    }
    void Tap(Rect on)
    {
        // Press and release land on the centre of the rectangle, each followed by an update. The
        // extra frame at the end gives objects that the release made active an update before the
        // test looks.
        const float x = on.get_x() + on.get_width() / 2, y = on.get_y() + on.get_height() / 2;
        TouchFrame({{1, kBegan, x, y}});
        Step();
        TouchFrame({{1, kEnded, x, y}});
        Step();
        NextFrame();
        Step();
    }
    // Computed from the expected spacing rather than read from the rows, so a tap only hits if the
    // layout is right. Row 3 gives y = 485 - 135 = 350, leaving 5 pixels between neighbouring
    // areas.
    static Rect RowArea(int32_t row) { return Rect(kAreaAt.get_x(), kAreaAt.get_y() - 45 * float(row), 800, 40); }
    static std::string Text(const Ref<KeltoEngine::GUIText>& text) { return text->get_text()->ToUtf8(); }
    // The text draws with the highlight material (an instance of it, once
    // asked for).
    static bool IsHighlight(const Ref<KeltoEngine::GUIText>& text)
    {
        Ref<KeltoEngine::Material> material = text->get_material();
        // Compared by the start of the name, not by reference, because an instance is a different
        // object whose name begins with the original's.
        return material && material->get_name()->ToUtf8().rfind("Highlight", 0) == 0;
    }
    static bool Highlighted(const Ref<LevelMenuB>& row)
    {
        // All three texts must carry the material; a row with only some of them highlighted counts
        // as not highlighted.
        return IsHighlight(row->nameText) && IsHighlight(row->primaryValueText) && IsHighlight(row->secondaryValueText);
    }

    Ref<GameObject> m_CardGroup;
    Ref<GameObject> m_Idle;
    Ref<KeltoEngine::Material> m_Highlight;
    // The order matters, as Step reads it by index: card, rows 0 to 10, board.
    GcVector<Ref<GameObject>> m_Updated;
};
} // namespace

TEST_F(RecordBoardTest, RowsSitRowSpacingApartBelowTheFirstNumberedWithTheOwnRowHighlighted)
{
    Ref<RecordingBoard> board = MakeBoard();
    for (int32_t i = 0; i < kRows; ++i)
    {
        SCOPED_TRACE(i);
        Ref<LevelMenuB> row = board->rows[i];
        // The fixture left owner and rowIndex unset, so these values come from the board.
        EXPECT_TRUE(row->owner == board);
        EXPECT_EQ(row->rowIndex, i);
        // Offsets go down from row 0's place: row 10's name sits at y = 500 - 450 = 50, while x
        // stays the same for every row.
        const float d = -45.0f * float(i);
        EXPECT_EQ(row->primaryValueText->get_pixelOffset().y, kRankAt.y + d);
        EXPECT_EQ(row->nameText->get_pixelOffset().x, kNameAt.x);
        EXPECT_EQ(row->nameText->get_pixelOffset().y, kNameAt.y + d);
        EXPECT_EQ(row->secondaryValueText->get_pixelOffset().y, kValueAt.y + d);
        EXPECT_EQ(row->emblemImage->get_pixelInset(), Rect(200, 490 + d, 32, 32));
        EXPECT_EQ(row->touchArea->get_pixelInset(), Rect(80, 485 + d, 800, 40));
    }
    // The layout numbers the rows; the fill then shows each record's value.
    board->rows[0]->primaryValueText->set_text("x"_s);
    // Run on its own, without the fill, so the numbering stays visible: row 4 reads its index plus
    // one and a dot.
    board->LayoutRows();
    EXPECT_EQ(Text(board->rows[0]->primaryValueText), "x") << "row 0 keeps its scene text";
    EXPECT_EQ(Text(board->rows[4]->primaryValueText), "5.");
    EXPECT_TRUE(Highlighted(board->rows[10]));
}

TEST_F(RecordBoardTest, RowsShowTheRankingAndTheOwnRecordFreshFromTheState)
{
    // Set before MakeBoard, because the rows are already filled when it returns; a later change
    // would need FillRows.
    S().recordBooks[0] = Entry("me", 0, 1, 90);
    S().recordBooks[3] = Entry("empty", 0, 2, 0);
    S().recordBooks[5] = Entry("bad badge", 0, 9, 5);
    Ref<RecordingBoard> board = MakeBoard();
    // The rank text holds stat5: row 1 has 10 - 1 = 9, row 10 the last of recordValues, 70. A
    // stat5 of 0 hides row 3's four parts, yet their contents are still filled in. Highlighting
    // goes by id, so rows 0 and 10 both have it.
    const struct
    {
        int32_t row;
        bool shown, highlighted;
        const char* rank;
        const char* name;
        const char* emblem;
    } cases[] = {
        {0, true, true, "90", "me", "board badge 1"},
        {1, true, false, "9", "player 1", "board badge 0"},
        {3, false, false, "0", "empty", "board badge 2"},
        {5, true, false, "5", "bad badge", "(none)"}, // a badge the list lacks shows no picture
        {10, true, true, "70", "me", "board badge 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row);
        Ref<LevelMenuB> row = board->rows[c.row];
        for (const Ref<KeltoEngine::GUIElement>& part :
             {Ref<KeltoEngine::GUIElement>(row->primaryValueText), Ref<KeltoEngine::GUIElement>(row->emblemImage),
              Ref<KeltoEngine::GUIElement>(row->nameText), Ref<KeltoEngine::GUIElement>(row->secondaryValueText)})
            EXPECT_EQ(part->get_enabled(), c.shown);
        EXPECT_TRUE(row->touchArea->get_enabled()) << "the area is never switched";
        EXPECT_EQ(Highlighted(row), c.highlighted);
        EXPECT_EQ(Text(row->primaryValueText), c.rank);
        EXPECT_EQ(Text(row->nameText), c.name);
        EXPECT_EQ(NameOf(row->emblemImage->get_texture()), c.emblem);
    }
    EXPECT_EQ(Text(board->rows[10]->secondaryValueText), "50") << "the own record's stat3";

    // A tap on the hidden row's area opens nothing.
    Tap(RowArea(3));
    // The area is enabled and in place, so a closed card here means the tap was refused, not that
    // it missed.
    EXPECT_FALSE(board->cardOpen);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_TRUE(board->listGroup->get_activeSelf());
}

TEST_F(RecordBoardTest, OnlyThePlayersOwnRecordsOpenAnEditableCard)
{
    // Same id as the player but other emblems than recordValues (2 and 3 against 1 and 2), so the
    // card must show the entry of the tapped row and not the own record.
    S().recordBooks[2] = Entry("me", 2, 3, 7);
    Ref<RecordingBoard> board = MakeBoard();
    EXPECT_FALSE(m_CardGroup->get_activeSelf()) << "the board starts on the list";
    const struct
    {
        int32_t row;
        bool editable;
        const char* name;
        int32_t icon, badge;
    } cases[] = {{2, true, "me", 2, 3}, {4, false, "player 4", 0, 0}, {10, true, "me", 1, 2}};
    // One board serves all three rounds, so each close also has to leave the list ready for the
    // next tap.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.row);
        s_Calls.clear();
        Tap(RowArea(c.row));
        ASSERT_TRUE(board->cardOpen);
        EXPECT_EQ(board->selectedIndex, c.row);
        EXPECT_FALSE(board->listGroup->get_activeSelf());
        EXPECT_TRUE(m_CardGroup->get_activeSelf());
        EXPECT_EQ(s_Calls, std::vector<std::string>{"board 0"});
        EXPECT_EQ(board->card->editable, c.editable);
        EXPECT_EQ(board->card->firstPrevTexture->get_enabled(), c.editable);
        EXPECT_EQ(board->card->secondNextTexture->get_enabled(), c.editable);
        EXPECT_EQ(Text(board->card->nameText), c.name);
        EXPECT_EQ(NameOf(board->card->firstEmblemImage->get_texture()), "icon " + std::to_string(c.icon));
        EXPECT_EQ(NameOf(board->card->secondEmblemImage->get_texture()), "badge " + std::to_string(c.badge));

        // Closed unchanged: the two close sounds, the list back, nothing
        // stored or sent.
        s_Calls.clear();
        Tap(kClose);
        EXPECT_FALSE(board->cardOpen);
        EXPECT_TRUE(board->listGroup->get_activeSelf());
        EXPECT_FALSE(m_CardGroup->get_activeSelf());
        EXPECT_EQ(s_Calls, (std::vector<std::string>{"card 3", "board 3"}));
    }
    EXPECT_EQ(Values(S().recordValues), (std::vector<int32_t>{1, 2, 30, 40, 50, 60, 70}));
    // An unchanged card's sequence ends in its first step: no wait.
    EXPECT_FALSE(board->CloseCard()->MoveNext());
}

TEST_F(RecordBoardTest, AChangedCardIsStoredInEveryOwnEntrySavedAndSentBadgeFirst)
{
    // Two ranking entries carry the player's id with outdated stat5 values, 8 and 3. The change is
    // made through row 10, so they can only be updated by the match on the id.
    S().recordBooks[1] = Entry("me", 1, 2, 8);
    S().recordBooks[6] = Entry("me", 1, 2, 3);
    Ref<RecordingBoard> board = MakeBoard();
    // Held to compare by reference later: another player's entry must remain the same object, not
    // merely an equal one.
    Ref<RecordEntry> other = S().recordBooks[4];
    Tap(RowArea(10));
    Tap(kArrows[1]); // icon 1 -> 2
    Tap(kArrows[2]); // badge 2 -> 1
    Tap(kArrows[2]); // badge 1 -> 0
    // Drops the sounds of opening the card and of the three arrow taps, leaving only those of the
    // close.
    s_Calls.clear();
    Tap(kClose);
    // Badge 0 and icon 2 are sent as "0 2" but stored as 2, 0. The two values differ, so a swap in
    // either place would show.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"card 3", "board 3", "send 0 2"}));
    EXPECT_EQ(Values(S().recordValues), (std::vector<int32_t>{2, 0, 30, 40, 50, 60, 70}));
    for (int32_t i : {1, 6})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(S().recordBooks[i]->iconIndex, 2);
        EXPECT_EQ(S().recordBooks[i]->badgeIndex, 0);
        EXPECT_EQ(S().recordBooks[i]->stat5, 70) << "the whole own record, not only the emblems";
        // The test does not call FillRows, so the new pictures prove that closing the card
        // refreshed the list.
        EXPECT_EQ(NameOf(board->rows[i]->emblemImage->get_texture()), "board badge 0");
    }
    EXPECT_TRUE(S().recordBooks[4] == other) << "others' entries stay";
    EXPECT_EQ(NameOf(board->rows[10]->emblemImage->get_texture()), "board badge 0");

    // Section 11 reached the file: a new run reads it back.
    Restart();
    // With false the section is read into the state; the next test passes true to write it.
    GameState::SyncSection(11, false);
    EXPECT_EQ(S().recordName->ToUtf8(), "me");
    EXPECT_EQ(Values(S().recordValues), (std::vector<int32_t>{2, 0, 30, 40, 50, 60, 70}));
}

TEST_F(RecordBoardTest, AChangedSequenceHoldsOneSecondAndAnUnregisteredPlayersChangeIsDropped)
{
    Ref<RecordingBoard> board = MakeBoard();
    // The sequence is driven by hand here, without taps, so that what it yields can be examined.
    // One step from badge 2 is enough to make the card changed.
    board->SelectRow(10);
    board->card->CycleSecondEmblem(true);
    Enumerator close = board->CloseCard();
    ASSERT_TRUE(close->MoveNext());
    Ref<KeltoEngine::WaitForSeconds> wait = As<KeltoEngine::WaitForSeconds>(close->get_Current());
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->m_Seconds, 1.0f);
    EXPECT_FALSE(close->MoveNext());

    // No record id yet: the card opens editable for the empty id, but its
    // change is neither stored, saved nor sent.
    S().recordName = ""_s;
    // The empty id equals the empty recordName, which makes this entry count as the player's own
    // and open editable.
    S().recordBooks[0] = Entry("", 0, 0, 4);
    S().recordValues = Row({1, 2, 0, 0, 0, 0, 0});
    // Writes the starting values to the save and flushes them, so that the read after the restart
    // has something known to compare with.
    GameState::SyncSection(11, true);
    GameState::FlushSaveStore();
    // The state was changed behind the board's back; until this refill row 0 still shows its
    // former entry.
    board->FillRows();
    s_Calls.clear();
    Tap(RowArea(0));
    ASSERT_TRUE(board->card->editable);
    // The card opens on icon 0 and badge 0, so this makes it 1 and 0. Had that been stored,
    // recordValues would begin with 1, 0 instead of 1, 2.
    Tap(kArrows[1]);
    Tap(kClose);
    EXPECT_FALSE(board->cardOpen);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"board 0", "card 0", "card 3", "board 3"}));
    EXPECT_EQ(Values(S().recordValues), (std::vector<int32_t>{1, 2, 0, 0, 0, 0, 0}));
    Restart();
    GameState::SyncSection(11, false);
    EXPECT_EQ(Values(S().recordValues), (std::vector<int32_t>{1, 2, 0, 0, 0, 0, 0}));
}

TEST_F(RecordBoardTest, WhileBusyNeitherTheBackButtonNorARowReacts)
{
    Ref<RecordingBoard> board = MakeBoard();
    board->SetBusy(true);
    EXPECT_TRUE(board->IsBusy());
    Tap(kBack);
    Tap(RowArea(1));
    EXPECT_TRUE(LoadsAsked().empty());
    EXPECT_FALSE(board->cardOpen);
    EXPECT_TRUE(s_Calls.empty());

    board->SetBusy(false);
    // The same tap as before now works, which shows that the busy flag alone had held it back.
    Tap(kBack);
    ASSERT_EQ(LoadsAsked().size(), 1u);
    EXPECT_EQ(LoadsAsked()[0], "Title");
    EXPECT_EQ(s_Calls, std::vector<std::string>{"board 3"});
}

TEST_F(RecordBoardTest, TheCardsPickersWrapBothWaysAndReportAChangeUntilAFullCycle)
{
    // No board and no owner: the pickers are tested on the card alone, with SetRecord called
    // directly.
    Ref<RecordingCard> card = MakeCard(false);
    Step();
    // The id is not the player's, yet the arrows below work: SetRecord does not lock a card,
    // opening it through the board does.
    card->SetRecord(Entry("someone", 2, 0, 1));
    EXPECT_FALSE(card->IsChanged());
    // changed compares the current indices with the saved ones, 2 and 0, and does not count taps.
    // The last four steps take the badge through 1, 2 and 3 back to 0, where the card counts as
    // unchanged again.
    const struct
    {
        int arrow; // index into kArrows
        int32_t first, second;
        bool changed;
    } steps[] = {
        {1, 0, 0, true},  // the last icon wraps to 0
        {0, 2, 0, false}, // and back: the saved icon again
        {2, 2, 3, true},  // badge 0 wraps to the last
        {3, 2, 0, false},
        {3, 2, 1, true},
        {3, 2, 2, true},
        {3, 2, 3, true},
        {3, 2, 0, false}, // a full cycle of the badge list
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.arrow);
        Tap(kArrows[s.arrow]);
        EXPECT_EQ(card->firstIndex, s.first);
        EXPECT_EQ(card->secondIndex, s.second);
        EXPECT_EQ(card->IsChanged(), s.changed);
        EXPECT_EQ(NameOf(card->firstEmblemImage->get_texture()), "icon " + std::to_string(s.first));
        EXPECT_EQ(NameOf(card->secondEmblemImage->get_texture()), "badge " + std::to_string(s.second));
    }
    EXPECT_EQ(s_Calls, std::vector<std::string>(8, "card 0"));

    // A new record replaces the saved indices.
    Tap(kArrows[1]);
    // Makes sure there is a pending change (icon 0 against the saved 2), so the next check shows
    // that SetRecord discards it.
    ASSERT_TRUE(card->IsChanged());
    card->SetRecord(Entry("someone", 1, 3, 1));
    EXPECT_FALSE(card->IsChanged());
    EXPECT_EQ(std::make_pair(card->savedFirstIndex, card->savedSecondIndex), std::make_pair(1, 3));
    EXPECT_EQ(Text(card->valueText2), "11");
    EXPECT_EQ(Text(card->valueText4), "33");
    EXPECT_EQ(Text(card->valueText6), "1");

    // Without an owner the close button only sounds; there is none here.
    EXPECT_FALSE(card->closeButton);
}

TEST_F(RecordBoardTest, AReadOnlyCardIgnoresItsArrowsButClosesAndABusyOneIgnoresEverything)
{
    Ref<RecordingBoard> board = MakeBoard();
    Tap(RowArea(3));
    Ref<LevelMenuD> card = board->card;
    ASSERT_FALSE(card->editable);
    for (const Rect& arrow : kArrows)
        Tap(arrow);
    EXPECT_EQ(std::make_pair(card->firstIndex, card->secondIndex), std::make_pair(0, 0));
    EXPECT_FALSE(card->IsChanged());

    // The card has a busy flag of its own; the board is not busy here, and still the close button
    // must not react.
    card->SetBusy(true);
    Tap(kClose);
    EXPECT_TRUE(board->cardOpen) << "a busy card";
    card->SetBusy(false);
    s_Calls.clear();
    Tap(kClose);
    EXPECT_FALSE(board->cardOpen);
    // Exactly one pair of close sounds: the tap made while the card was busy was dropped, not kept
    // for later.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"card 3", "board 3"}));
}
} // namespace RecordBoardTest
