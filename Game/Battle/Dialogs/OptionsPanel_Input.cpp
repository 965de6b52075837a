// The options panel's frame: the key navigator, the debug gesture, the
// slider drag and the touch buttons, in that order. Volume edits are
// applied to the sound system as they happen so the player hears them.
#include "Game/Battle/Dialogs/OptionsPanel.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUITexture;
using KeltoEngine::Input;
using KeltoEngine::Touch;
using KeltoEngine::TouchPhase;

namespace
{
// Moves a percentage by ten and clamps it to 0..100. The result is not rounded to a multiple of
// ten, so a value left by a drag keeps its offset: 47 steps up to 57, while 95 up gives 100 and 5
// down gives 0.
int32_t StepPercent(int32_t value, bool up)
{
    const int32_t stepped = value + (up ? 10 : -10);
    return stepped < 0 ? 0 : stepped > 100 ? 100 : stepped;
}

// Up and down walk the page's lines in a ring: page 0 through columns 0, 2,
// 3, 4, 1; page 1 through 0, 5, 6, 7, 1.
int32_t NextColumn(int32_t page, int32_t column, bool down)
{
    // The explicit cases are the places where the ring leaves numeric order; the final plus or
    // minus one serves the neighbours in between. Going down from 3 gives 3 + 1 = 4, but from 4
    // the ring jumps to 1.
    if (page == 0)
    {
        if (!down)
            return column == 0 ? 1 : column == 1 ? 4 : column == 2 ? 0 : column - 1;
        return column == 0 ? 2 : column == 1 ? 0 : column == 4 ? 1 : column + 1;
    }
    if (!down)
        return column == 0 ? 1 : column == 1 ? 7 : column == 5 ? 0 : column - 1;
    return column == 0 ? 5 : column == 1 ? 0 : column == 7 ? 1 : column + 1;
}
} // namespace

void OptionsPanel::Update()
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // Without a navigator all the key handling is skipped and the touch handling below still runs.
    if (navigator)
    {
        // With no key controller the navigator counts as active.
        const bool active = !keyInput || keyInput->IsKeyNavigationActive();
        navigator->UpdateBlink(active);
        // Column 1 holds cancel in row 0 and confirm in row 1. The X key acts only there; the
        // other columns take effect through the left and right keys.
        if (GuiUtil::EditorKeyUpX() && navigator->GetColumn() == 1)
        {
            if (navigator->GetRow() == 0)
                Cancel();
            else if (navigator->GetRow() == 1)
                Confirm();
        }
        // Up is tested first, so when both keys are released in one frame the cursor goes up and
        // down is ignored.
        const bool up = GuiUtil::EditorKeyUpArrowUp();
        if (up || GuiUtil::EditorKeyUpArrowDown())
        {
            PlaySound(0);
            const int32_t column = NextColumn(currentPage, navigator->GetColumn(), !up);
            navigator->SetColumn(column);
            SelectNavigatorColumn(column);
        }
        // StepColumn reads the navigator's column again, so after an up or down in the same frame
        // it acts on the new column.
        const bool left = GuiUtil::EditorKeyUpArrowLeft();
        if (left || GuiUtil::EditorKeyUpArrowRight())
            StepColumn(!left);
    }

    // The open debug GUI stops the touch handling only; the keys above have already been served.
    if (showDebugGui)
        return;
    const int32_t touches = Input::get_touchCount();
    // Two or more fingers are kept for the debug gesture and never reach sliders or buttons. A
    // drag in progress is not ended here, so it can go on once a single touch remains.
    if (touches >= 2)
    {
        showDebugGui = GameState::IsDebugGestureHeld();
        debugGuiBehaviour->set_enabled(showDebugGui);
        return;
    }
    // Runs on each frame without a touch, whether or not a slider was being dragged.
    if (touches == 0)
    {
        EndSliderDrag();
        return;
    }

    const Touch touch = Input::GetTouch(0);
    // -1 means that no finger owns a slider, so a drag in progress cannot be taken over by another
    // bar.
    if (dragFingerId == -1)
    {
        Ref<Array<GUITexture>> bars = currentPage == 0 ? controlSliderBars : volumeSliderBars;
        for (int32_t i = 0; i < bars->Length(); ++i)
        {
            // The touch must begin inside the bar; a finger that slides onto it from elsewhere
            // does not grab it.
            if (!bars[i]->get_pixelInset().Contains(touch.get_position()) || touch.get_phase() != TouchPhase::Began)
                continue;
            dragFingerId = touch.get_fingerId();
            isDragging = true;
            dragSliderIndex = i;
            // Page 0's slider sits in column 3; on page 1 bar 0 is column 5 and bar 1 is column 6.
            // The key cursor follows the touch, so the arrow keys carry on from the grabbed
            // slider.
            const int32_t column = currentPage == 0 ? 3 : 5 + i;
            if (navigator && (navigator->GetColumn() != column || navigator->GetRow() != 0))
            {
                navigator->Select(column, 0);
                RefreshAllColors();
                navigator->SetSavedColor(palette.tint0);
                navigator->RecountRows(column);
            }
        }
    }
    if (isDragging)
    {
        // While a drag lasts, a different finger in slot 0 neither moves the slider nor presses
        // buttons. The drag ends when that finger lifts or is cancelled.
        if (touch.get_fingerId() != dragFingerId)
        {
            if (touch.get_phase() == TouchPhase::Ended || touch.get_phase() == TouchPhase::Canceled)
                EndSliderDrag();
            return;
        }
        // The share of the track left of the finger. With a track from 100 to 300, a touch at x =
        // 250 gives 0.75 and so 75 percent; the cast drops any fraction. The two ends must differ.
        const float t = (touch.get_position().x - sliderMinX) / (sliderMaxX - sliderMinX);
        const int32_t percent = int32_t(KeltoEngine::Mathf::Lerp(0.0f, 100.0f, t));
        if (currentPage != 0)
        {
            SetVolumeSliderValue(dragSliderIndex, percent);
            // Bar 0 edits entry 2 and bar 1 entry 5, the same entries StepColumn uses for columns
            // 5 and 6.
            editedSettings[dragSliderIndex == 0 ? 2 : 5] = percent;
            if (dragSliderIndex == 0)
                GameState::SetSoundVolume(float(percent));
            else if (dragSliderIndex == 1)
                GameState::SetMusicVolume(float(percent));
            volumeSliderBars[dragSliderIndex]->set_color(palette.tint3);
        }
        else
        {
            SetControlSliderValue(dragSliderIndex, percent);
            // One slider serves two stored values: entry 1 while entry 0 is nonzero, entry 6 while
            // it is zero. StepColumn makes the same choice, and the two must agree.
            editedSettings[editedSettings[0] != 0 ? 1 : 6] = percent;
            controlSliderBars[dragSliderIndex]->set_color(palette.tint3);
        }
        // A drag uses up the frame, so buttons under the finger do not react.
        return;
    }

    // The menu buttons come first; one held there ends the frame before the page's own buttons are
    // looked at. The last argument is the group number RunButton branches on.
    if (ScanButtons(menuButtons, menuButtonTextures, menuButtonColors, menuButtonCells, 0))
        return;
    if (currentPage == 0)
        ScanButtons(optionButtons, optionButtonTextures, optionButtonColors, optionButtonCells, 1);
    else
        ScanButtons(qualityButtons, qualityButtonTextures, qualityButtonColors, qualityButtonCells, 2);
}

// Applies a left or right key to the current column. The slider columns 3, 5 and 6 change their
// value and return, so the row stays; the other columns make their choice and then move the row.
// The navigator must not be null.
void OptionsPanel::StepColumn(bool right)
{
    switch (navigator->GetColumn())
    {
    case 3:
    {
        PlaySound(0);
        const int32_t entry = editedSettings[0] != 0 ? 1 : 6;
        const int32_t value = StepPercent(editedSettings[entry], right);
        SetControlSliderValue(0, value);
        editedSettings[entry] = value;
        return;
    }
    case 5:
    case 6:
    {
        PlaySound(0);
        const bool music = navigator->GetColumn() == 6;
        const int32_t entry = music ? 5 : 2;
        const int32_t value = StepPercent(editedSettings[entry], right);
        SetVolumeSliderValue(music ? 1 : 0, value);
        editedSettings[entry] = value;
        if (music)
            GameState::SetMusicVolume(float(value));
        else
            GameState::SetSoundVolume(float(value));
        return;
    }
    // In the two-row columns left and right both lead to the other row, so the direction is not
    // asked. The row is still the old one here: row 0 therefore selects page 1.
    case 0:
        if (navigator->GetRow() == 0)
            SelectPage1();
        else if (navigator->GetRow() == 1)
            SelectPage0();
        break;
    case 2:
        if (navigator->GetRow() == 0)
            ChooseOptionSet1();
        else if (navigator->GetRow() == 1)
            ChooseOptionSet0();
        break;
    // The choice wraps at both ends: with four rows, right from row 3 chooses 0 and left from row
    // 0 chooses 3.
    case 4:
    {
        const int32_t row = navigator->GetRow();
        const int32_t rows = navigator->GetRowCount();
        if (right)
            ChooseFourWay(row + 1 == rows ? 0 : row + 1);
        else
            ChooseFourWay(row > 0 ? row - 1 : rows - 1);
        break;
    }
    case 7:
        if (navigator->GetRow() == 0)
            ChooseQualityLevel2();
        else if (navigator->GetRow() == 1)
            ChooseQualityLevel1();
        break;
    // Moving between cancel and confirm only plays the sound; the action waits for the X key in
    // Update.
    case 1:
        PlaySound(0);
        break;
    default:
        break;
    }
    // Must follow the switch, whose cases work out their choice from the row before the move.
    navigator->MoveRow(right);
    RefreshColumnColors();
}

// Finds the first held button of one group, moves the key cursor to it and runs it if it was
// tapped. The arrays run in parallel by button index. The result is true for a held button even
// without a tap, which keeps later buttons and groups out of this frame.
bool OptionsPanel::ScanButtons(Ref<Array<TouchButton>> buttons, Ref<Array<GUITexture>> textures,
                               Ref<Array<Color>> colors, Ref<Array<Array<int32_t>>> cells, int32_t group)
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < textures->Length(); ++i)
    {
        if (!GuiUtil::IsButtonHeld(buttons[i], colors[i], palette.tint3))
            continue;
        // Cells are stored as {row, column}, while Select takes the column first.
        const int32_t row = cells[i][0], column = cells[i][1];
        if (navigator && (navigator->GetRow() != row || navigator->GetColumn() != column))
        {
            navigator->Select(column, row);
            RefreshAllColors();
            navigator->RecountRows(column);
        }
        if (GuiUtil::IsButtonTapped(buttons[i], palette.tint3, palette.tint1))
            RunButton(group, i);
        return true;
    }
    return false;
}

// Maps a group and an array index to an action: group 0 is the menu, 1 the option buttons, 2 the
// quality buttons. In group 1 the four-way choices start at index 2, so index 5 means choice 3.
void OptionsPanel::RunButton(int32_t group, int32_t index)
{
    if (group == 0)
    {
        if (index == 0)
            SelectPage0();
        else if (index == 1)
            SelectPage1();
        else if (index == 2)
            Cancel();
        else if (index == 3)
            Confirm();
    }
    else if (group == 1)
    {
        if (index == 0)
            ChooseOptionSet0();
        else if (index == 1)
            ChooseOptionSet1();
        else
            ChooseFourWay(index - 2);
    }
    else if (index == 0)
        ChooseQualityLevel1();
    else if (index == 1)
        ChooseQualityLevel2();
}
} // namespace Game
