// The result screen's frame: the delayed panels, the sub-panel request, key
// navigation over the two button columns, then touch 0 on the buttons.
#include "Game/Battle/Dialogs/ResultScreen.h"

#include "Game/Battle/Dialogs/ResultNavigation.h"
#include "Game/Battle/LinkPrompt.h"
#include "Game/Menus/MenuPanelA.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Input;
using KeltoEngine::Touch;
using KeltoEngine::TouchPhase;

namespace
{
// Indexes into buttons and buttonCells. The first three also equal the rows of navigator column 0,
// which is why ButtonAtCell can return the row itself.
constexpr int32_t kRetryButton = 0, kContinueButton = 1, kSideButton = 2, kQuitButton = 3, kNextButton = 4;
constexpr int32_t kNoticeModes = 3;

// Keys and touches both end here, so a button does the same thing either way. An index outside 0
// to 4 does nothing.
void RunButtonAction(ResultScreen& screen, int32_t button)
{
    switch (button)
    {
    case kRetryButton: screen.RetryStage(); break;
    case kContinueButton: screen.ContinueViaMenu(); break;
    case kSideButton: screen.OpenSidePanel(kSideButton); break;
    case kQuitButton: screen.QuitToMenu(); break;
    case kNextButton: screen.GoToNextStage(); break;
    default: break;
    }
}

// The button at a navigator cell, -1 for none.
int32_t ButtonAtCell(int32_t column, int32_t row)
{
    // Any column but 0 counts as the second one, where row 1 is the next button and any other row
    // quits: (1, 0) gives 3, (0, 2) gives 2, (0, 3) gives -1.
    if (column != 0)
        return row == 1 ? kNextButton : kQuitButton;
    return row >= 0 && row <= 2 ? row : -1;
}
} // namespace

void ResultScreen::Update()
{
    // The checks below run in priority order, and each pending panel returns early, so keys and
    // touches are not read while one is waiting.
    if (inputBlocked)
        return;
    const float now = KeltoEngine::Time::get_realtimeSinceStartup();

    if (unlockNoticePending)
    {
        if (now - panelRequestTime <= panelDelay)
            return;
        // One notice per pass: the first slot that is not -1 is opened and emptied, and the next
        // slot waits for a later pass. With {-1, 2, 5} in the first three slots, mode 1 opens with
        // 2, then mode 2 with 5.
        for (int32_t mode = 0; mode < kNoticeModes; ++mode)
        {
            if (openedChapters[mode] == -1)
                continue;
            unlockPanel->Open(get_gameObject(), kOwnerKind, mode, openedChapters[mode]);
            unlockPanel->Show(true);
            openedChapters[mode] = -1;
            return;
        }
        return; // ShowNextUnlockNotice clears the wait
    }
    if (promptPanelPending)
    {
        if (now - panelRequestTime <= panelDelay)
            return;
        promptPanel->Open(get_gameObject(), kOwnerKind);
        promptPanel->Show(true);
        return;
    }
    if (requestSubPanel)
    {
        // Cleared before the call, so one request opens the sub-panel once.
        requestSubPanel = false;
        OpenSubPanel();
        return;
    }

    if (navigator)
    {
        // Without a key controller, key navigation counts as active.
        navigator->UpdateBlink(keyInput ? keyInput->IsKeyNavigationActive() : true);
        if (GuiUtil::EditorKeyUpX())
        {
            const int32_t button = ButtonAtCell(navigator->GetColumn(), navigator->GetRow());
            if (button >= 0)
                RunButtonAction(*this, button);
        }
        if (GuiUtil::EditorKeyUpArrowUp() || GuiUtil::EditorKeyUpArrowDown())
        {
            // Up and down both cross to the other column.
            PlaySound(0);
            ResultNavigation::CrossColumn(navigator);
        }
        if (GuiUtil::EditorKeyUpArrowLeft() || GuiUtil::EditorKeyUpArrowRight())
        {
            // The row is compared afterwards so that a move that changes nothing stays silent. If
            // left and right are released together, left wins.
            const int32_t before = navigator->GetRow();
            navigator->MoveRow(!GuiUtil::EditorKeyUpArrowLeft());
            if (navigator->GetRow() != before)
                PlaySound(0);
        }
    }

    if (Input::get_touchCount() == 0)
    {
        ForgetTouch();
        return;
    }
    const Touch touch = Input::GetTouch(0);
    if (Debug::get_isDebugBuild())
        Debug::Log("ResultScreen: touches "_s + Input::get_touchCount() + ", finger "_s + touch.get_fingerId() +
                   ", phase "_s + int32_t(touch.get_phase()) + ", at "_s + touch.get_position().x + ", "_s +
                   touch.get_position().y + ", dt "_s + touch.get_deltaTime());
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < buttons->Length(); ++i)
    {
        if (i == kSideButton && !sideButtonEnabled)
            continue;
        const bool began = touch.get_phase() == TouchPhase::Began;
        // A finger claims a button only in the frame it touches down; later frames count only for
        // that finger on that button. Sliding from button 1 to button 3 therefore does not press
        // 3.
        const bool eligible = (trackedFingerId == -1 && began) ||
                              (trackedFingerId == touch.get_fingerId() && trackedButton == i);
        if (!eligible)
            continue;
        if (!GuiUtil::IsButtonHeld(buttons[i], palette.tint0, palette.tint3))
            continue;
        if (trackedFingerId == -1 && began)
        {
            trackedFingerId = touch.get_fingerId();
            trackedButton = i;
        }
        // buttonCells holds {row, column}, while Select takes the column first. Moving the
        // selection here keeps the key cursor on the button being touched.
        const int32_t row = buttonCells[i][0], column = buttonCells[i][1];
        if (navigator && (navigator->GetColumn() != column || navigator->GetRow() != row))
        {
            navigator->Select(column, row);
            navigator->SetSavedColor(palette.tint0);
            navigator->RecountRows(column);
        }
        if (Debug::get_isDebugBuild())
            Debug::Log("ResultScreen: button "_s + i + " held"_s);
        // Nothing runs before the finger lifts; until then the held button ends the pass.
        if (touch.get_phase() != TouchPhase::Ended)
            return;
        if (GuiUtil::IsButtonTapped(buttons[i], palette.tint3, palette.tint0))
        {
            if (Debug::get_isDebugBuild())
                Debug::Log("ResultScreen: button "_s + i + " tapped"_s);
            RunButtonAction(*this, i);
            return;
        }
    }
}
} // namespace Game
