// The profile editor and its name entry over a recording record card and
// record screen: which page shows, the name entry's open state from the
// registration, leaving with and without changed emblems (the send, the
// one-second wait, section 11 on disk and read back at a restart), and the
// busy flag of a running name request. The name entry alone: its filter
// and limit, Return as OK, refused names, the lock, the field's font size.
#include "Game/Menus/TextInputPanel.h"
#include "Game/Menus/Tests/RecordMenusTestFixture.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/IMGUI/Tests/FakeScreenKeyboard.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

namespace
{
using namespace RecordMenusTesting;
using Calls = std::vector<std::string>;
using Game::GameState;
using Game::TextInputPanel;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;

const Rect kDone(20, 20, 100, 50), kNameTab(200, 560, 100, 50), kEmblemTab(400, 560, 100, 50);
const Rect kOk(700, 300, 100, 50), kClick(850, 300, 100, 50);
// Screen pixels, from the bottom; the GUI pass counts from the top, so the
// field lies at y = 640 - 300 - 40.
const Rect kField(200, 300, 400, 40);
// At a height of 640 this gives 300 again, because the field is centred vertically: its middle
// lies at 320 from either edge.
const Rect kFieldInGui(200, 640 - 300 - 40, 400, 40);

class ProfileEditorTest : public RecordMenusTesting::RecordMenusTest
{
protected:
    void SetUp() override
    {
        RecordMenusTesting::RecordMenusTest::SetUp();
        GameState::StaticFields& s = GameState::Statics();
        s.recordName = "kelto"_s;
        // The first two values are the emblem choices that the card shows as firstIndex and
        // secondIndex. The other five have distinct values, so that a save that moved or lost one
        // would be noticed.
        s.recordValues = Array<int32_t>::New({1, 2, 30, 40, 50, 60, 70});
    }
    // The name entry as the scene holds it: its input group (field, OK and
    // click buttons) under its own object.
    Ref<TextInputPanel> MakePanel()
    {
        Ref<GameObject> object = New<GameObject>("Name Entry"_s);
        Ref<TextInputPanel> panel = object->AddComponent<TextInputPanel>();
        panel->inputGroup = New<GameObject>("Input Group"_s);
        // The textures hang under the input group, so switching that group off hides the field and
        // both buttons together, while the entry's own object stays active.
        panel->inputGroup->get_transform()->set_parent(object->get_transform());
        panel->okTexture = MakeTexture("OK", kOk);
        panel->clickTexture = MakeTexture("Click", kClick);
        panel->fieldTexture = MakeTexture("Field", kField);
        for (Ref<KeltoEngine::GUITexture> t : {panel->okTexture, panel->clickTexture, panel->fieldTexture})
            t->get_transform()->set_parent(panel->inputGroup->get_transform());
        panel->currentNameText = MakeText("Current Name");
        panel->skin = KeltoEngine::ScriptableObject::CreateInstance<KeltoEngine::GUISkin>();
        // Registers the entry for the frames that Step runs; without this it would never start.
        AddUpdated(object);
        return panel;
    }
    // Wires the editor as a scene would and runs one frame. Passing false leaves recordBook null,
    // for the case where nobody can take a name request.
    Ref<RecordingEditor> Open(bool withScreen = true)
    {
        Ref<GameObject> object = New<GameObject>("Profile Editor"_s);
        Ref<RecordingEditor> editor = object->AddComponent<RecordingEditor>();
        editor->doneButtonTexture = MakeTexture("Done", kDone);
        editor->nameTabTexture = MakeTexture("Name Tab", kNameTab);
        editor->emblemTabTexture = MakeTexture("Emblem Tab", kEmblemTab);
        editor->nameEntry = MakePanel();
        // The link back to the editor: through it a submitted name reaches the editor, which
        // passes it on to the record screen.
        editor->nameEntry->owner = editor;
        Ref<GameObject> cardObject = New<GameObject>("Card"_s);
        editor->card = cardObject->AddComponent<RecordingCard>();
        editor->card->editable = false; // the scene's setting gives way
        if (withScreen)
            editor->recordBook = New<GameObject>("Record Panel"_s)->AddComponent<RecordingScreen>();
        AddUpdated(object, true);
        Step();
        return editor;
    }
    // The field was touched: the on-screen keyboard follows it.
    void OpenKeyboard()
    {
        // The field has to be drawn once before the click, so that there is something for it to
        // hit.
        Repaint();
        MouseEvent(kGUIMouseDown, {kFieldInGui.get_x() + 10, kFieldInGui.get_y() + 10});
        ASSERT_EQ(FakeScreenKeyboard::Instance().shown.size(), 1u) << "the field opened no keyboard";
    }
    static void Type(const std::string& keyboardText)
    {
        // Replaces the keyboard's whole text rather than adding to it. The field takes it over in
        // the repaint that follows.
        FakeScreenKeyboard::Instance().text = keyboardText;
        Repaint();
    }
    // Counts draws by the field's size alone, 400 x 40, and uses up the recorded draws, so each
    // count covers what was drawn since they were last taken.
    static size_t FieldsDrawn()
    {
        size_t fields = 0;
        for (const auto& draw : TakeStyleDraws())
            fields += draw.width == kField.get_width() && draw.height == kField.get_height();
        return fields;
    }
    // Reads the object's own active flag, not whether its parents are active.
    static bool Shown(const Ref<KeltoEngine::Component>& c) { return c->get_gameObject()->get_activeSelf(); }
};

TEST_F(ProfileEditorTest, TheEditorOpensOnTheNamePageWithTheOwnRecordOnAnEditableCard)
{
    // Here recordIntD is the registration flag: 0 leaves the name entry open for a first name, 1
    // starts it closed with its input group off. The current name is shown in both cases.
    for (int32_t registered : {0, 1})
    {
        SCOPED_TRACE(registered);
        GameState::Statics().recordIntD = registered;
        Ref<RecordingEditor> editor = Open();
        EXPECT_FALSE(Shown(editor->card));
        EXPECT_TRUE(Shown(editor->nameEntry));
        EXPECT_TRUE(editor->card->editable);
        EXPECT_EQ(editor->card->firstIndex, 1);
        EXPECT_EQ(editor->card->secondIndex, 2);
        EXPECT_EQ(editor->nameEntry->closed, registered == 1);
        EXPECT_EQ(editor->nameEntry->inputGroup->get_activeSelf(), registered == 0);
        EXPECT_EQ(editor->nameEntry->currentNameText->get_text()->ToUtf8(), "kelto");
        // A single call: the card receives the own record when the editor opens, and the tab
        // changes below do not send it again.
        EXPECT_EQ(TakeCalls(), Calls{"card record kelto"});

        Tap(kEmblemTab);
        EXPECT_TRUE(Shown(editor->card));
        EXPECT_FALSE(Shown(editor->nameEntry));
        Tap(kNameTab);
        EXPECT_FALSE(Shown(editor->card));
        EXPECT_TRUE(Shown(editor->nameEntry));
        EXPECT_EQ(editor->nameEntry->closed, registered == 1) << "the name tab keeps a registered name's entry closed";
        EXPECT_EQ(TakeCalls(), (Calls{"sound 0", "sound 0"}));
        KeltoEngine::Object::Destroy(editor->get_gameObject());
        // The old objects are taken off the update list first, so the Step that lets the
        // destruction happen does not update them.
        ClearUpdated();
        Step();
    }
}

TEST_F(ProfileEditorTest, LeavingUnchangedLoadsTheTitleAtOnceAndSavesNothing)
{
    Ref<RecordingEditor> editor = Open();
    // Drops the card call made on opening, so the next check sees just what the tap caused.
    TakeCalls();
    Tap(kDone);
    EXPECT_EQ(TakeCalls(), Calls{"sound 3"});
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"Title"});
    // Load returns false when there is no save to read, which shows that leaving wrote none.
    EXPECT_FALSE(Game::SaveStore::Load()) << "no save file written";
}

TEST_F(ProfileEditorTest, LeavingChangedSendsWaitsASecondThenStoresAndSavesTheRecordSection)
{
    Ref<RecordingEditor> editor = Open();
    TakeCalls();
    // These two fields belong to the saved record as well. They are changed here so that the
    // restart below can tell saved values from starting ones.
    GameState::Statics().recordIntB = 3;
    GameState::Statics().recordIntD = 1;
    // The record holds 1 and 2, so either index alone would already differ from it.
    editor->card->firstIndex = 4;
    editor->card->secondIndex = 7;
    Tap(kDone);
    EXPECT_EQ(TakeCalls(), (Calls{"sound 3", "submit 7 4"})) << "the badge (second) before the icon (first)";
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{});
    EXPECT_EQ(GameState::Statics().recordValues[0], 1) << "nothing stored while waiting";

    // The tap's last two frames were part of the wait: 1.0 s is 50 frames.
    for (int32_t frame = 2; frame < 49; ++frame)
        Step();
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{}) << "still inside the second";
    Step();
    Step();
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"Title"});
    // The emblem choices reach GameState when the wait is over, not when they are sent.
    EXPECT_EQ(GameState::Statics().recordValues[0], 4);
    EXPECT_EQ(GameState::Statics().recordValues[1], 7);

    // Starts again from the save on disk, so the values below were really written and not just
    // still in memory.
    Restart();
    const GameState::StaticFields& s = GameState::Statics();
    EXPECT_EQ(s.recordName->ToUtf8(), "kelto");
    EXPECT_EQ(s.recordIntB, 3);
    EXPECT_EQ(s.recordIntD, 1);
    ASSERT_EQ(s.recordValues->Length(), 7);
    // The first two come from the card, the other five are carried over unchanged from SetUp.
    const int32_t expected[7] = {4, 7, 30, 40, 50, 60, 70};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(s.recordValues[i], expected[i]) << "value " << i;
}

TEST_F(ProfileEditorTest, ARunningNameRequestBlocksTabsDoneAndTheEntry)
{
    Ref<RecordingEditor> editor = Open();
    EXPECT_EQ(editor->recordBook->bonusPanel.Get(), editor.Get()) << "the panel answers to the screen";
    TakeCalls();
    OpenKeyboard();
    // Seven letters, exactly the limit, so the claim carries the name uncut.
    Type("newname");
    Tap(kOk);
    EXPECT_EQ(TakeCalls(), (Calls{"sound 0", "claim newname"}));
    EXPECT_TRUE(editor->busy);
    EXPECT_TRUE(editor->nameEntry->locked);

    // While the request runs these taps do nothing, not even a sound: no page change, no leaving
    // and no second claim.
    for (Rect button : {kEmblemTab, kDone, kNameTab, kOk})
        Tap(button);
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{});
    EXPECT_TRUE(Shown(editor->nameEntry));

    // Accepted: the record screen closes the entry, then ends the request.
    GameState::Statics().recordIntD = 1;
    // The test plays the record screen's part. Hiding the claim button closes the entry and ending
    // the busy state unlocks it: two separate flags, so the entry ends up unlocked but still
    // closed.
    editor->SetClaimButtonVisible(false);
    editor->SetBusy(false);
    EXPECT_FALSE(editor->nameEntry->locked);
    EXPECT_TRUE(editor->nameEntry->closed);
    EXPECT_FALSE(editor->nameEntry->inputGroup->get_activeSelf());
    Tap(kEmblemTab);
    EXPECT_EQ(TakeCalls(), Calls{"sound 0"});
}

TEST_F(ProfileEditorTest, WithoutARecordScreenOrACardTheScreenStaysUsable)
{
    Ref<RecordingEditor> editor = Open(false);
    // Removed after the first frame, so the tab and Done both have to cope with a card that is
    // gone.
    editor->card = nullptr;
    editor->OnNameEntered("newname"_s);
    // With no record screen to send the name to, the editor must not become busy, or the tabs and
    // Done would stay blocked.
    EXPECT_FALSE(editor->busy) << "nothing would ever end the request";
    EXPECT_FALSE(editor->nameEntry->locked);
    TakeCalls();
    Tap(kEmblemTab);
    Tap(kDone);
    EXPECT_EQ(TakeCalls(), (Calls{"sound 0", "sound 3"}));
    EXPECT_EQ(TakeLoads(), std::vector<std::string>{"Title"}) << "leaving works without a card";
}

TEST_F(ProfileEditorTest, TheFieldTakesSevenLettersOrDigits)
{
    Ref<RecordingEditor> editor = Open();
    Ref<TextInputPanel> panel = editor->nameEntry;
    // Typed characters other than letters and digits reach the field as none.
    const struct
    {
        // A passed value of 0 means that the character was taken out of the event before the field
        // saw it. An accented letter is refused like a symbol, and so is half of a surrogate pair.
        char16_t typed;
        char16_t passed;
    } keys[] = {{u'a', u'a'}, {u'b', u'b'}, {u'_', 0}, {u'c', u'c'}, {u'-', 0}, {u'1', u'1'},
                {u'Z', u'Z'}, {u' ', 0}, {u'\u00e9', 0}, {u'\xd83d', 0}};
    for (const auto& key : keys)
    {
        KeyDown(key.typed);
        EXPECT_EQ(KeltoEngine::Event::get_current()->get_character(), key.passed) << int(key.typed);
    }

    // The on-screen keyboard's text obeys the same rule and the limit.
    OpenKeyboard();
    // Filtering and cutting differ in what they leave on the keyboard. Filtered text is written
    // back, so "ab_c-1" becomes "abc1" in both places. Text that is merely too long is cut in the
    // field, while the keyboard keeps all eight letters.
    const struct
    {
        const char* keyboard;
        const char* field;
        const char* keyboardAfter;
    } texts[] = {{"ab_c-1", "abc1", "abc1"},
                 {"abcdefg", "abcdefg", "abcdefg"},
                 {"abcdefgh", "abcdefg", "abcdefgh"},
                 {"\xf0\x9f\x98\x80x", "x", "x"}};
    for (const auto& t : texts)
    {
        Type(t.keyboard);
        EXPECT_EQ(panel->text->ToUtf8(), t.field) << t.keyboard;
        EXPECT_EQ(FakeScreenKeyboard::Instance().text, t.keyboardAfter) << "what the field shows next";
    }
}

TEST_F(ProfileEditorTest, ReturnSubmitsAsOkDoesAndEmptyOrRegisteredNamesAreRefused)
{
    // OK and Return must give the same calls for the same text. A refusal plays sound 1 and claims
    // nothing. "kelto" counts as registered because SetUp made it the player's own recordName.
    const struct
    {
        const char* name;
        bool byReturn;
        const char* typed;
        Calls calls;
    } cases[] = {
        {"new name by OK", false, "neo", {"sound 0", "claim neo"}},
        {"new name by Return", true, "neo", {"sound 0", "claim neo"}},
        {"empty by OK", false, "", {"sound 1"}},
        {"empty by Return", true, "", {"sound 1"}},
        {"registered by OK", false, "kelto", {"sound 1"}},
        {"registered by Return", true, "kelto", {"sound 1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<RecordingEditor> editor = Open();
        // Set directly, without the keyboard, so that the cases differ just in the text and the
        // way it is submitted.
        editor->nameEntry->text = System::String::New(c.typed);
        Step();
        TakeCalls();
        if (c.byReturn)
            KeyDown(u'\r', 13);
        else
            Tap(kOk);
        EXPECT_EQ(TakeCalls(), c.calls);
        // An accepted name makes two calls, the sound and the claim; a refused one makes a single
        // call. Only a claim may leave the entry locked and the editor busy.
        const bool accepted = c.calls.size() == 2;
        EXPECT_EQ(editor->nameEntry->locked, accepted);
        EXPECT_EQ(editor->busy, accepted);
        // The entry lives on its own object, not under the editor's, so each has to be destroyed
        // separately.
        KeltoEngine::Object::Destroy(editor->get_gameObject());
        KeltoEngine::Object::Destroy(editor->nameEntry->get_gameObject());
        ClearUpdated();
        Step();
    }
}

TEST_F(ProfileEditorTest, ALockedOrClosedEntryDrawsNoFieldAndIgnoresItsButtons)
{
    Ref<RecordingEditor> editor = Open();
    Ref<TextInputPanel> panel = editor->nameEntry;
    panel->text = "abc"_s;
    TakeCalls();
    Repaint();
    EXPECT_EQ(FieldsDrawn(), 1u);

    // Locking takes the field off the screen and makes both buttons silent, but it must keep the
    // text: "abc" is still there after unlocking.
    panel->SetLocked(true);
    Repaint();
    EXPECT_EQ(FieldsDrawn(), 0u);
    Tap(kOk);
    Tap(kClick);
    EXPECT_EQ(TakeCalls(), Calls{});

    panel->SetLocked(false);
    Repaint();
    EXPECT_EQ(FieldsDrawn(), 1u);
    EXPECT_EQ(panel->text->ToUtf8(), "abc");
    // The same tap that was ignored under the lock plays its sound again, so the silence came from
    // the lock.
    Tap(kClick);
    EXPECT_EQ(TakeCalls(), Calls{"sound 0"});

    // Closing, like locking, stops the field from being drawn.
    panel->SetOpen(false);
    Repaint();
    EXPECT_EQ(FieldsDrawn(), 0u);
}

TEST_F(ProfileEditorTest, TheFieldSitsOnItsTextureAndItsFontFollowsTheHeight)
{
    // An entry closed in the scene and opened later is placed all the same.
    Ref<TextInputPanel> panel = MakePanel();
    // Set before the first frame, so the entry starts closed and its input group is switched off
    // at once. The placing must not depend on that group being active.
    panel->closed = true;
    Step();
    EXPECT_FALSE(panel->inputGroup->get_activeSelf());
    // Read from the engine's own style object behind the script wrapper. For the field height of
    // 40 the size comes to 35.
    EXPECT_EQ(static_cast<const ::GUIStyle*>(panel->skin->get_textField()->NativePointer())->fontSize, 35);
    const Rect r = panel->fieldRect;
    EXPECT_EQ(r.get_x(), 200);
    EXPECT_EQ(r.get_y(), float(kScreenHeight) - 300 - 40);
    EXPECT_EQ(r.get_width(), 400);
    EXPECT_EQ(r.get_height(), 40);
    // No Step runs between opening and drawing, so the rectangle worked out while the entry was
    // closed has to serve.
    panel->SetOpen(true);
    Repaint();
    EXPECT_EQ(FieldsDrawn(), 1u);
}
} // namespace
