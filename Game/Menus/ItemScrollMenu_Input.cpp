// ItemScrollMenu's per-frame input step: the editor key shortcuts on the
// navigator, the side buttons, the mode tabs, the carousel's taps, drags,
// flicks and long presses, the stage buttons, and at the end the pending
// carousel scroll.
#include "Game/Menus/ItemScrollMenu.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Input;
using KeltoEngine::Mathf;
using KeltoEngine::Touch;
using KeltoEngine::TouchPhase;
using KeltoEngine::Vector2;

namespace
{
// The key handling treats the stage buttons as two lines, rows 0 to 4 and rows 5 to 9.
constexpr int32_t kLineLength = 5;

Color InputTint0() { return GuiPalette::Statics().tint0; }
Color InputTint1() { return GuiPalette::Statics().tint1; }
Color InputTint3() { return GuiPalette::Statics().tint3; }

bool IsHeld(const Ref<TouchButton>& button) { return GuiUtil::IsButtonHeld(button, InputTint0(), InputTint3()); }
bool IsTapped(const Ref<TouchButton>& button) { return GuiUtil::IsButtonTapped(button, InputTint3(), InputTint1()); }

// A canceled touch counts as lifted, so an interrupted gesture is ended like any other.
bool IsRelease(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

// The open flag of stage s of the selected chapter; -1 past its stages.
int32_t StageState(const Ref<Array<int32_t>>& selectedChapter, int32_t stage)
{
    const GameState::StaticFields& s = GameState::Statics();
    Ref<Array<Array<int32_t>>> stages = s.stageRecords[s.currentMode][selectedChapter[s.currentMode]];
    // The row of the key cursor is passed in as the stage, and the grid can have more slots than
    // the chapter has stages, so the range is tested here.
    return stage >= 0 && stage < stages->Length() ? stages[stage][0] : -1;
}

// The cursor onto (column, row) unless it is there; the stage buttons' form
// leaves the row count alone.
void SyncCursor(const Ref<GridNavigator>& navigator, int32_t column, int32_t row, bool recount)
{
    // A held button calls this every frame; leaving early avoids selecting the same cell again and
    // again.
    if (!navigator || (navigator->GetColumn() == column && navigator->GetRow() == row))
        return;
    navigator->Select(column, row);
    navigator->SetSavedColor(InputTint0());
    if (recount)
        navigator->RecountRows(column);
}
} // namespace

void ItemScrollMenu::Update() { UpdateDrag(); }

// Handles one frame in a fixed order: keys, side buttons, tabs, carousel or stages, then the
// scroll. An action from a button returns at once, because it may have locked input or changed the
// view that the later steps rely on.
void ItemScrollMenu::UpdateDrag()
{
    const GameState::StaticFields& s = GameState::Statics();
    if (inputLocked || s.sceneLoading)
        return;
    if (navigator)
    {
        // Without a key controller the cursor blinks as if key navigation were active.
        navigator->UpdateBlink(keyInput ? keyInput->IsKeyNavigationActive() : true);
        if (GuiUtil::EditorKeyUpX())
            ConfirmKeyCursor();
        if (GuiUtil::EditorKeyUpArrowUp())
            MoveKeyCursorVertically(false);
        else if (GuiUtil::EditorKeyUpArrowDown())
            MoveKeyCursorVertically(true);
        if (GuiUtil::EditorKeyUpArrowLeft())
            MoveKeyCursorSideways(false);
        else if (GuiUtil::EditorKeyUpArrowRight())
            MoveKeyCursorSideways(true);
    }

    // Back comes first, and the extra buttons are only looked at while it isn't held. In the side
    // column row 0 is back, row 1 the alternative extra button and row 2 the usual one.
    if (IsHeld(backButton))
    {
        SyncCursor(navigator, kSideColumn, 0, true);
        if (IsTapped(backButton))
        {
            OnBack();
            return;
        }
    }
    else
    {
        if (IsHeld(extraButton))
        {
            SyncCursor(navigator, kSideColumn, 2, true);
            if (IsTapped(extraButton))
            {
                OpenExtraMenu();
                return;
            }
        }
        if (IsHeld(extraButtonAlt))
        {
            SyncCursor(navigator, kSideColumn, 1, true);
            if (IsTapped(extraButtonAlt))
            {
                OpenExtraMenu();
                return;
            }
        }
    }

    // The tabs wait until the carousel rests, since changing the mode replaces the pending scroll
    // and the per-mode offset in use.
    if (!isDragging && !scrollPending && !scrollEased)
    {
        for (int32_t tab = 0; tab < modeTabButtons->Length(); ++tab)
        {
            if (!IsHeld(modeTabButtons[tab]))
                continue;
            SyncCursor(navigator, tabNavCells[tab][1], tabNavCells[tab][0], true);
            if (IsTapped(modeTabButtons[tab]))
            {
                OnModeTab(tab);
                return;
            }
        }
    }

    const int32_t touches = Input::get_touchCount();
    if (touches == 0)
    {
        ResetTouch();
    }
    else
    {
        const Touch touch = Input::GetTouch(0);
        if (view == ChapterView)
        {
            if (!scrollPending && !scrollEased)
                TrackCarouselTouch(touch, touches);
            // Tested again because TrackCarouselTouch may just have started a drag or a scroll;
            // only a touch that did neither may open the chapter.
            if (!isDragging && !scrollPending && !scrollEased)
            {
                const int32_t chapter = selectedChapter[s.currentMode];
                // The selected card rests at card 0's place, so this one rectangle serves for
                // every chapter.
                if (firstCardInset.Contains(touch.get_position()))
                {
                    // A long press only tints the card; the chapter opens on release, with or
                    // without it.
                    if (isLongPress)
                        TintCard(chapter, InputTint3());
                    if (GuiUtil::IsReleased())
                        OpenChapter();
                }
                else
                {
                    TintCard(chapter, InputTint0());
                }
            }
        }
        else if (HandleStageButtons())
        {
            return;
        }
    }
    // Comes last so that a drag recorded in this frame moves the cards in the same frame.
    if (scrollPending)
        ApplyScroll(scrollEased);
}

// Follows a single finger through hold, drag, flick and release. It only records the scroll in
// pendingScroll and the flags; ApplyScroll moves the cards.
void ItemScrollMenu::TrackCarouselTouch(KeltoEngine::Touch touch, int32_t touches)
{
    const Vector2 position = touch.get_position();
    const TouchPhase phase = touch.get_phase();
    if (!ownInset.Contains(position))
    {
        // A tracked finger that left the carousel neither scrolls nor ends
        // the touch until it is lifted.
        if (touch.get_fingerId() == touchFingerId && IsRelease(phase))
        {
            EndTouch();
            NavigatorSelect(kCardColumn, 0);
        }
        return;
    }
    // A finger is adopted when none is tracked, or when the only touch left has another id, which
    // means the tracked finger is gone. Further fingers are ignored.
    if (touchFingerId == -1 || (touches == 1 && touchFingerId != touch.get_fingerId()))
        touchFingerId = touch.get_fingerId();
    if (touchFingerId != touch.get_fingerId())
        return;
    if (phase == TouchPhase::Began || phase == TouchPhase::Stationary)
    {
        if (!isDragging)
        {
            // Grows by one fixed step per frame of holding. With a step of 0.02 and a
            // longPressTime of 0.5, the press turns long after about 26 frames.
            holdTime += Mathf::Abs(KeltoEngine::Time::get_fixedDeltaTime());
            if (holdTime > longPressTime)
                isLongPress = true;
            if (navigator && navigator->GetColumn() != kCardColumn)
            {
                SetChapterEntriesEnabled(kCardColumn);
                NavigatorSelect(kCardColumn, 0);
                navigator->SetSavedColor(InputTint0());
            }
        }
        // Resting moves the anchor along, so a later move is measured from where the finger last
        // stood still.
        touchAnchor = position;
        return;
    }
    touchDelta = Vector2(position.x - touchAnchor.x, position.y - touchAnchor.y);
    // A long press can't turn into a drag. touchDelta was taken before the anchor moves, so the
    // first drag step includes the distance covered to pass the threshold.
    if (phase == TouchPhase::Moved && !isLongPress && !isDragging && Mathf::Abs(touchDelta.x) > dragThreshold)
    {
        isDragging = true;
        touchAnchor = position;
    }
    if (isDragging)
    {
        // Moving the anchor every frame makes touchDelta the movement since the last frame, not
        // since the start of the drag.
        touchAnchor = position;
        pendingScroll = touchDelta.x * velocityFactor;
        ClampPendingScroll();
        touchFingerId = touch.get_fingerId();
        holdTime = 0;
        scrollPending = true;
        // A direct scroll is used up by ApplyScroll in this same frame, which clears
        // scrollPending, so the next frame can track the finger again.
        scrollEased = false;
    }
    if (IsRelease(phase))
    {
        // Catches a short swipe that was lifted before it became a drag. Its scroll and isDragging
        // are set before EndTouch is called.
        if (!isLongPress && !isDragging && Mathf::Abs(touchDelta.x) > flickThreshold)
        {
            pendingScroll = touchDelta.x * velocityFactor;
            ClampPendingScroll();
            isDragging = true;
        }
        EndTouch();
        NavigatorSelect(kCardColumn, 0);
    }
}

// Returns true while a stage button is held, even if nothing was triggered.
bool ItemScrollMenu::HandleStageButtons()
{
    const GameState::StaticFields& s = GameState::Statics();
    const int32_t stages = s.stageRecords[s.currentMode][selectedChapter[s.currentMode]]->Length();
    for (int32_t stage = 0; stage < stages && stage < stageButtons->Length(); ++stage)
    {
        Ref<TouchButton> button = stageButtons[stage];
        if (!IsHeld(button))
            continue;
        SyncCursor(navigator, stageNavCells[stage][1], stageNavCells[stage][0], false);
        if (IsTapped(button))
        {
            if (StageState(selectedChapter, stage) == 1)
            {
                StartStage(stage);
            }
            else
            {
                OnLockedEntry(false);
                // No scene is loaded for a locked stage, so the button stays on screen and its
                // tint is put back here.
                button->texture->set_color(InputTint0());
            }
        }
        // A held stage button ends the step: a pending scroll waits.
        return true;
    }
    return false;
}

// Needs a navigator, which UpdateDrag has tested. In the stage column the row is the stage index,
// and a slot past the chapter's stages does nothing.
void ItemScrollMenu::ConfirmKeyCursor()
{
    const int32_t column = navigator->GetColumn();
    const int32_t row = navigator->GetRow();
    if (column == 0)
        return; // the tabs act when the cursor reaches them
    if (column == kCardColumn)
    {
        OpenChapter();
        return;
    }
    if (column == kStageColumn)
    {
        const int32_t state = StageState(selectedChapter, row);
        if (state == 1)
            StartStage(row);
        else if (state != -1)
            OnLockedEntry(false);
        return;
    }
    if (row == 0)
        OnBack();
    else
        OpenExtraMenu();
}

// Works out the target cell for the current view first and moves the cursor once at the end.
void ItemScrollMenu::MoveKeyCursorVertically(bool down)
{
    PlaySound(kClickSound);
    // Going back to the tabs lands on the tab of the current mode, so the move doesn't change the
    // mode.
    const int32_t tabRow = tabNavCells[GameState::Statics().currentMode][0];
    int32_t column = navigator->GetColumn();
    int32_t row = navigator->GetRow();
    if (view == ChapterView)
    {
        // Down: tabs, cards, side buttons, tabs again.
        if (column == 0)
            column = down ? kCardColumn : kSideColumn, row = down ? row : 0;
        else if (column == kCardColumn)
            column = down ? kSideColumn : 0, row = down ? 0 : tabRow;
        else if (column == kSideColumn)
            column = down ? 0 : kCardColumn, row = down ? tabRow : row;
    }
    else if (column == kSideColumn)
    {
        // Down: first line, second line, side buttons.
        column = kStageColumn;
        // Coming from the side buttons, down enters at row 0 and up at row 5, the start of the
        // second line.
        row = down ? 0 : kLineLength;
    }
    else if (column == kStageColumn)
    {
        const bool firstLine = row < kLineLength;
        // True for down on the first line and for up on the second, the two moves that stay in the
        // grid. Row 3 goes down to 8 and 8 goes up to 3, while down from 8 leaves for the side
        // buttons.
        if (firstLine == down)
            row = down ? row + kLineLength : row - kLineLength;
        else
            column = kSideColumn, row = 0;
    }
    navigator->SetColumn(column);
    navigator->SetRow(row);
    // The cards' entries are brought up to date before one of them is selected.
    if (column == kCardColumn)
        SetChapterEntriesEnabled(kCardColumn);
    NavigatorSelect(column, row);
}

void ItemScrollMenu::MoveKeyCursorSideways(bool forward)
{
    const int32_t column = navigator->GetColumn();
    const int32_t mode = GameState::Statics().currentMode;
    if (column == kSideColumn)
    {
        navigator->MoveRow(forward);
        return;
    }
    if (view == ChapterView && column == 0)
    {
        navigator->MoveRow(forward);
        // Reaching a tab activates it at once, which is why ConfirmKeyCursor does nothing in this
        // column. The tab is found by matching its cell's row to the cursor.
        for (int32_t tab = 0; tab < tabNavCells->Length(); ++tab)
            if (tabNavCells[tab][0] == navigator->GetRow())
                OnModeTab(tab);
        // After the mode change, because the new mode may show a different number of cards.
        SetChapterEntriesEnabled(kCardColumn);
        return;
    }
    if (view == ChapterView && column == kCardColumn)
    {
        PlaySound(kClickSound);
        navigator->MoveRow(forward);
        // Set before ScrollToCard, which refreshes the chapter texts from selectedChapter.
        selectedChapter[mode] = navigator->GetRow();
        ScrollToCard(navigator->GetRow());
        return;
    }
    if (view == Statics().StageView && column == kStageColumn)
    {
        PlaySound(kClickSound);
        // Each line of five wraps within itself.
        const int32_t row = navigator->GetRow();
        const int32_t lineStart = row < kLineLength ? 0 : kLineLength;
        // Forward from row 4 goes to 0 and back from row 5 goes to 9.
        const int32_t next = forward ? (row == lineStart + kLineLength - 1 ? lineStart : row + 1)
                                     : (row == lineStart ? lineStart + kLineLength - 1 : row - 1);
        navigator->SetRow(next);
        navigator->Select(column, next);
    }
}
} // namespace Game
