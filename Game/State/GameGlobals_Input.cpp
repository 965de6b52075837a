// The upgrade panel's per-frame input: the editor keys over the navigator's
// grid, then the touches on its two buttons; and the highlight an entry
// asks for when it is touched.
#include "Game/State/GameGlobals.h"

#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"

namespace Game
{
// Turns keys and touches into panel actions, one call of UpdatePanel per frame. Keys are read only
// with a navigator: confirm acts on the current cell, and the arrows move between the entries in
// column 0 and the buttons in column 1. Touches on the two buttons follow and move the same
// highlight, so both kinds of input share one position. FocusItemRow does this for an entry.
// GoToCell and GoToButtonColumn use the navigator unchecked, so callers must have tested it.
void GameGlobals::GoToCell(int32_t column, int32_t row)
{
    navigator->SetColumn(column);
    navigator->SetRow(row);
    navigator->Select(column, row);
    navigator->RecountRows(column);
}

// Up from row 0 and down past the last entry both lead here. The back button takes the highlight
// when the next-stage cell is disabled.
void GameGlobals::GoToButtonColumn() { GoToCell(1, navigator->IsEntryEnabled(1, 1) ? 1 : 0); }

void GameGlobals::UpdatePanel()
{
    if (inputBlocked)
        return;
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (navigator)
    {
        // Without a key input object, key navigation counts as active.
        navigator->UpdateBlink(keyInput ? keyInput->IsKeyNavigationActive() : true);

        // A confirmed action blocks input from the next frame on; the keys
        // after it are still read in this one.
        if (GuiUtil::EditorKeyUpX())
        {
            const int32_t column = navigator->GetColumn(), row = navigator->GetRow();
            // Rows are the entries shown, as a touch on them is.
            if (column == 0 && row >= 0 && row < entryObjects->Length() && entryObjects[row]->get_activeSelf() &&
                entryButtons[row])
                entryButtons[row]->OnTapped();
            else if (column == 1 && row == 1)
                GoToNextStage();
            else if (column == 1)
                ClosePanel();
        }

        if (GuiUtil::EditorKeyUpArrowUp())
        {
            PlayPanelSound(kMoveSound);
            // With only two entries shown, cell (0, 2) is disabled and up leads to (0, 1).
            if (navigator->GetColumn() == 1)
                GoToCell(0, navigator->IsEntryEnabled(0, 2) ? 2 : 1);
            else if (navigator->GetRow() == 0)
                GoToButtonColumn();
            else
                navigator->MoveRow(false);
        }
        else if (GuiUtil::EditorKeyUpArrowDown())
        {
            PlayPanelSound(kMoveSound);
            if (navigator->GetColumn() == 1)
            {
                GoToCell(0, 0);
            }
            else
            {
                navigator->MoveRow(true);
                // Ending on row 0 after a step down means the move wrapped past the last entry, so
                // the highlight goes on to the buttons instead.
                if (navigator->GetRow() == 0)
                    GoToButtonColumn();
            }
        }

        // Read after the up and down keys, so the sound below answers only to a move made by left
        // or right.
        const int32_t columnBefore = navigator->GetColumn(), rowBefore = navigator->GetRow();
        const bool left = GuiUtil::EditorKeyUpArrowLeft();
        if (left || GuiUtil::EditorKeyUpArrowRight())
        {
            if (columnBefore == 1)
            {
                // The two buttons are rows of one column, so left and right step through rows
                // here. In the entry column the same cell is selected again, and no sound plays.
                navigator->MoveRow(!left);
            }
            else
            {
                navigator->Select(columnBefore, rowBefore);
                navigator->RecountRows(columnBefore);
            }
            if (navigator->GetColumn() != columnBefore || navigator->GetRow() != rowBefore)
                PlayPanelSound(kMoveSound);
        }
    }

    // A held button takes the highlight before it is tapped.
    if (GuiUtil::IsButtonHeld(nextButton, palette.tint0, palette.tint3))
    {
        if (navigator && !(navigator->GetColumn() == 1 && navigator->GetRow() == 1))
        {
            navigator->Select(1, 1);
            navigator->SetSavedColor(palette.tint0);
            navigator->RecountRows(1);
        }
        // Tested only while the button counts as held. Next stage comes first, so the back button
        // is not looked at in a frame where this one is held.
        if (GuiUtil::IsButtonTapped(nextButton, palette.tint3, palette.tint1))
            GoToNextStage();
    }
    else if (GuiUtil::IsButtonHeld(backButton, palette.tint0, palette.tint3))
    {
        if (navigator && !(navigator->GetColumn() == 1 && navigator->GetRow() == 0))
        {
            navigator->Select(1, 0);
            navigator->SetSavedColor(palette.tint0);
            navigator->RecountRows(1);
        }
        if (GuiUtil::IsButtonTapped(backButton, palette.tint3, palette.tint1))
            ClosePanel();
    }
}

void GameGlobals::FocusItemRow(int32_t category)
{
    if (!navigator)
        return;
    // The fallback is the row with every slot filled: categories 0, 2 and 3 give rows 0, 1 and 2.
    // With slot 2 empty, category 3 starts at row 2, but the loop finds it in entry 1 and picks
    // row 1.
    int32_t row = category > 0 ? category - 1 : 0;
    for (int32_t i = 0; i < entryButtons->Length(); ++i)
        if (entryButtons[i] && entryObjects[i]->get_activeSelf() && entryButtons[i]->category == category)
        {
            row = i;
            break;
        }
    if (navigator->GetColumn() == 0 && navigator->GetRow() == row)
        return;
    navigator->Select(0, row);
    navigator->SetSavedColor(GuiPalette::Statics().tint0);
    navigator->RecountRows(0);
}
} // namespace Game
