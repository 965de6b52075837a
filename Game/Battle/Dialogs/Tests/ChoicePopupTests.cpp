// The choice popup on real touches: choices, the close button, a closed
// popup, and its message and prompt texts.
#include "Game/Battle/Dialogs/ChoicePopup.h"

#include "Game/State/GameState.h"
#include "Game/State/Tests/StateSceneTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <string>

using namespace Aotrun;
using Game::ChoicePopup;
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using StateSceneTest::StateSceneTest;
using ToolkitTest::FingerEvent;

namespace
{
// The touch phases that Tap puts into its finger events.
constexpr int32_t kBegan = 0, kEnded = 3;
// Writes a null string as "<null>", so a check can tell it from an empty one; the null message
// case below needs that difference.
std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "<null>"; }
} // namespace

// Builds a popup whose panelTable rows and child objects carry the same names. Of the four rows
// two are of kind "Button", Yes and then No, and these are the choices 0 and 1 in the tests.
class ChoicePopupTest : public StateSceneTest
{
protected:
    void SetUp() override
    {
        StateSceneTest::SetUp();
        // The handle keeps the previous table referenced while the static points to the test's
        // own; TearDown puts it back.
        m_Table = Handle<Array<Array<System::String>>>(GameState::Statics().panelTable.Get());
        GameState::Statics().panelTable = Array<Array<System::String>>::New(
            {Array<System::String>::New({"Title"_s, "Label"_s}), Array<System::String>::New({"Message"_s, "Label"_s}),
             Array<System::String>::New({"Yes"_s, "Button"_s}), Array<System::String>::New({"No"_s, "Button"_s})});
        Ref<GameObject> root = New<GameObject>("Popup"_s);
        root->SetActive(false); // its references are in place before it wakes
        popup = root->AddComponent<ChoicePopup>();
        popup->closeImage = Child("Close", Rect(500, 400, 40, 40));
        popup->frameImage = Child("Frame", Rect(100, 100, 480, 340));
        Child("Yes", Rect(150, 150, 100, 50));
        Child("No", Rect(350, 150, 100, 50));
        popup->messageText = MakeText("Message Text");
        // Any text will do, as long as it is not empty: the first test checks that waking the
        // popup clears it.
        popup->messageText->set_text("placeholder"_s);
        popup->messageText->get_transform()->set_parent(root->get_transform());
        // Wakes the popup, so the table, the textures and the message text must all be in place
        // before this line.
        root->SetActive(true);
    }
    void TearDown() override
    {
        GameState::Statics().panelTable = m_Table.Get();
        StateSceneTest::TearDown();
    }

    // Hangs the texture under the popup, so popup must already be assigned when this is called.
    Ref<GUITexture> Child(const char* name, Rect inset)
    {
        Ref<GUITexture> texture = MakeTexture(name, inset);
        texture->get_transform()->set_parent(popup->get_transform());
        return texture;
    }
    // A tap at (x, y): down in one frame, up in the next, with the popup's
    // frame after each.
    void Tap(float x, float y)
    {
        TouchFrame({{0, kBegan, x, y}});
        // DontRequireReceiver, because the tests also tap after the popup has closed and its
        // object is inactive.
        popup->get_gameObject()->SendMessage("Update"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);
        TouchFrame({{0, kEnded, x, y}});
        popup->get_gameObject()->SendMessage("Update"_s, KeltoEngine::SendMessageOptions::DontRequireReceiver);
    }

    Ref<ChoicePopup> popup;

private:
    Handle<Array<Array<System::String>>> m_Table;
};

// Walks one popup through choosing, missing, closing and opening again. The taps build on each
// other: each expected index depends on the choice made before it.
TEST_F(ChoicePopupTest, ChoicesAreRecordedAndOnlyTheCloseButtonCloses)
{
    EXPECT_EQ(Utf8(popup->messageText->get_text()), "") << "emptied on waking";
    EXPECT_EQ(popup->choiceList->selectedIndex, -1);
    // (380, 170) lies in No, which covers x 350 to 450 and y 150 to 200, so the choice becomes 1.
    Tap(380, 170);
    EXPECT_EQ(popup->choiceList->selectedIndex, 1) << "the second button";
    Tap(160, 160);
    EXPECT_EQ(popup->choiceList->selectedIndex, 0);
    EXPECT_FALSE(popup->IsClosed()) << "a choice does not close";
    // (10, 10) is outside the frame and all buttons.
    Tap(10, 10);
    EXPECT_EQ(popup->choiceList->selectedIndex, 0) << "a miss keeps the last choice";

    // Inside the close image, which covers x 500 to 540 and y 400 to 440.
    Tap(510, 410);
    EXPECT_TRUE(popup->IsClosed());
    EXPECT_FALSE(popup->get_gameObject()->get_activeSelf());
    // Reads the child's own flag, which switching off the root alone would leave on; closing has
    // to switch off the descendants one by one, and Open has to switch them on again.
    EXPECT_FALSE(popup->frameImage->get_gameObject()->get_activeSelf()) << "with its descendants";

    // Closed: neither the list nor the close button reacts.
    Tap(380, 170);
    // The tap was on No, so a list that still reacted would now say 1.
    EXPECT_EQ(popup->choiceList->selectedIndex, 0);
    popup->Open();
    EXPECT_FALSE(popup->IsClosed());
    EXPECT_TRUE(popup->frameImage->get_gameObject()->get_activeSelf());
    Tap(380, 170);
    EXPECT_EQ(popup->choiceList->selectedIndex, 1);
    EXPECT_EQ(popup->GetFrameInset(), Rect(100, 100, 480, 340));
}

// SetMessage feeds two places, the text on screen and the list's caption, so both are checked
// after each call.
TEST_F(ChoicePopupTest, TheMessageAndPromptTakeStringsAndRaiseOnOtherValues)
{
    popup->SetMessage("Buy the item?"_s);
    EXPECT_EQ(Utf8(popup->messageText->get_text()), "Buy the item?");
    EXPECT_EQ(Utf8(popup->choiceList->caption), "Buy the item?");

    // rfind with position 0 returns 0 only if the text starts with the exception name, so the rest
    // of the message is left open. The value must be rejected before either place is written.
    EXPECT_EQ(Raised([&] { popup->SetMessage(BoxValue(int32_t(3))); }).rfind("System.InvalidCastException", 0), 0u);
    EXPECT_EQ(Utf8(popup->messageText->get_text()), "Buy the item?") << "nothing changed";
    EXPECT_EQ(Utf8(popup->choiceList->caption), "Buy the item?");

    // Null is accepted, unlike a boxed number: the screen text becomes empty while the caption
    // stays null.
    popup->SetMessage(nullptr);
    EXPECT_EQ(Utf8(popup->messageText->get_text()), "");
    EXPECT_EQ(Utf8(popup->choiceList->caption), "<null>");

    popup->SetPrompt("Choose"_s);
    EXPECT_EQ(Utf8(popup->choiceList->prompt), "Choose");
    popup->SetPrompt(nullptr);
    EXPECT_EQ(Utf8(popup->choiceList->prompt), "<null>");
    EXPECT_EQ(Raised([&] { popup->SetPrompt(BoxValue(2.5f)); }).rfind("System.InvalidCastException", 0), 0u);
}
