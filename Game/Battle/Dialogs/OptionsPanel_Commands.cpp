// The options panel's commands (choices, pages, OK and cancel, closing back
// to the owner) and the refreshes that put the chosen and dimmed tints back
// after each change, since the navigator's blink overwrites them.
#include "Game/Battle/Dialogs/OptionsPanel.h"

#include "Game/Battle/PausePanel.h"
#include "Game/Menus/Battle/PanelTwinA.h"
#include "Game/Menus/Battle/PanelTwinB.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Color;

namespace
{
Color Bright() { return GuiPalette::Statics().tint0; }
Color Dim() { return GuiPalette::Statics().tint5; }
Color Tint(bool chosen) { return chosen ? Bright() : Dim(); }
} // namespace

// Reads the copy's active set at each call, so a change of set has to be stored before the
// four-way entry is looked up.
int32_t OptionsPanel::FourWayEntry() { return editedSettings[0] != 0 ? 4 : 7; }

void OptionsPanel::Close()
{
    // The panel is hidden before the owner comes back. Mode 0 reports to the title menu that the
    // panel is closed, while the battle modes show their own panel again.
    SetVisible(false);
    switch (ownerMode)
    {
    case 0:
        As<TitleMenu>(owner)->SetPanelOpen(false);
        break;
    case 1:
        As<PausePanel>(owner)->Show(true);
        break;
    case 2:
        As<PanelTwinA>(owner)->Show(true);
        break;
    case 3:
        As<PanelTwinB>(owner)->Show(true);
        break;
    default:
        break;
    }
}

void OptionsPanel::ChooseQualityLevel1()
{
    PlaySound(0);
    // The two buttons are tinted here because RefreshAllColors does nothing without a navigator.
    // With one, it repaints the rest of the panel as well. The same pattern runs through the other
    // choices.
    SetQualityButtonColor(0, Bright());
    SetQualityButtonColor(1, Dim());
    editedSettings[3] = 1;
    RefreshAllColors();
}

void OptionsPanel::ChooseQualityLevel2()
{
    PlaySound(0);
    SetQualityButtonColor(0, Dim());
    SetQualityButtonColor(1, Bright());
    editedSettings[3] = 2;
    RefreshAllColors();
}

void OptionsPanel::ChooseFourWay(int32_t choice)
{
    PlaySound(0);
    const int32_t entry = FourWayEntry();
    const int32_t active = editedSettings[entry];
    SetOptionButtonColor(choice + 2, Bright());
    // Choosing the active option again must skip this block, which would dim the button just
    // brightened. Going from 1 to 3 brightens button 5, dims button 3 and stores 3.
    if (choice != active)
    {
        SetOptionButtonColor(active + 2, Dim());
        editedSettings[entry] = choice;
    }
    RefreshAllColors();
}

void OptionsPanel::ChooseOptionSet0()
{
    PlaySound(0);
    SetOptionButtonColor(0, Bright());
    SetOptionButtonColor(1, Dim());
    // Stored before RefreshFourWayColors runs, which finds its entry through this value. The other
    // set's slider and four-way entries are untouched, so switching back shows them again.
    editedSettings[0] = 0;
    optionSet0Element->set_enabled(true);
    optionSet1Element->set_enabled(false);
    SetControlSliderValue(0, editedSettings[6]);
    RefreshFourWayColors();
    RefreshAllColors();
}

void OptionsPanel::ChooseOptionSet1()
{
    PlaySound(0);
    SetOptionButtonColor(0, Dim());
    SetOptionButtonColor(1, Bright());
    // From here FourWayEntry gives 4 instead of 7, so the four-way refresh below shows this set's
    // own choice.
    editedSettings[0] = 1;
    optionSet0Element->set_enabled(false);
    optionSet1Element->set_enabled(true);
    SetControlSliderValue(0, editedSettings[1]);
    RefreshFourWayColors();
    RefreshAllColors();
}

void OptionsPanel::SelectPage0()
{
    PlaySound(0);
    SetMenuButtonColor(0, Bright());
    SetMenuButtonColor(1, Dim());
    // The page is switched only on a real change. ShowPage does not set currentPage, so it is set
    // here, and RefreshAllColors then tints the tabs by it.
    if (currentPage != 0)
    {
        currentPage = 0;
        ShowPage(0);
    }
    RefreshAllColors();
}

void OptionsPanel::SelectPage1()
{
    PlaySound(0);
    SetMenuButtonColor(0, Dim());
    SetMenuButtonColor(1, Bright());
    if (currentPage != 1)
    {
        currentPage = 1;
        ShowPage(1);
    }
    RefreshAllColors();
}

void OptionsPanel::Cancel()
{
    PlaySound(1);
    Close();
    // Volume edits are heard while the panel is open, so dropping the copy would not undo them.
    // The values go over as percentages, not as fractions from 0 to 1.
    GameState::SetSoundVolume(float(savedEffectsVolume));
    GameState::SetMusicVolume(float(savedMusicVolume));
}

void OptionsPanel::Confirm()
{
    PlaySound(0);
    // The settings are applied before Close brings the owner back, so the owner is shown with the
    // new values in place.
    GameState::ApplySettings(editedSettings);
    Close();
}

void OptionsPanel::RefreshFourWayColors()
{
    const int32_t active = editedSettings[FourWayEntry()];
    for (int32_t k = 0; k < 4; ++k)
        SetOptionButtonColor(k + 2, Tint(active == k));
}

// Repaints only the column the navigator is on, so to restore a column that is being left, call
// this before the selection moves.
void OptionsPanel::RefreshColumnColors()
{
    if (!navigator)
        return;
    switch (navigator->GetColumn())
    {
    case 0:
        SetMenuButtonColor(0, Tint(currentPage == 0));
        SetMenuButtonColor(1, Tint(currentPage == 1));
        break;
    case 1:
        SetMenuButtonColor(2, Bright());
        SetMenuButtonColor(3, Bright());
        break;
    case 2:
        SetOptionButtonColor(0, Tint(editedSettings[0] == 0));
        SetOptionButtonColor(1, Tint(editedSettings[0] == 1));
        break;
    case 4:
        RefreshFourWayColors();
        break;
    case 7:
        SetQualityButtonColor(0, Tint(editedSettings[3] == 1));
        SetQualityButtonColor(1, Tint(editedSettings[3] == 2));
        break;
    default: // the sliders' columns show no tint
        break;
    }
}

void OptionsPanel::SelectNavigatorColumn(int32_t column)
{
    if (!navigator)
        return;
    int32_t row = 0;
    switch (column)
    {
    case 0:
        row = currentPage == 0 ? 0 : 1;
        break;
    case 2:
        // The set number doubles as the row, which is why it has to be 0 or 1.
        row = editedSettings[0];
        break;
    case 4:
        row = editedSettings[FourWayEntry()];
        break;
    case 7:
        // Level 2 gives row 1 and level 1 gives row 0. Level 0 has no button, so it falls back to
        // row 0 and not to -1.
        row = editedSettings[3] > 0 ? editedSettings[3] - 1 : 0;
        break;
    case 1:
    case 3:
    case 5:
    case 6:
        break;
    default:
        // An unknown column skips the selection, but its rows are still recounted and the tints
        // refreshed.
        row = -1;
        break;
    }
    if (row >= 0)
        navigator->Select(column, row);
    navigator->RecountRows(column);
    RefreshAllColors();
}

// Derives every tint from the working copy and currentPage, so it can be called after any change,
// provided the change is stored first.
void OptionsPanel::RefreshAllColors()
{
    if (!navigator)
        return;
    SetOptionButtonColor(0, Tint(editedSettings[0] == 0));
    SetOptionButtonColor(1, Tint(editedSettings[0] == 1));
    optionSet0Element->set_enabled(editedSettings[0] == 0);
    optionSet1Element->set_enabled(editedSettings[0] != 0);
    SetQualityButtonColor(0, Tint(editedSettings[3] == 1));
    SetQualityButtonColor(1, Tint(editedSettings[3] == 2));
    SetMenuButtonColor(2, Bright());
    SetMenuButtonColor(3, Bright());
    SetMenuButtonColor(0, Tint(currentPage == 0));
    SetMenuButtonColor(1, Tint(currentPage == 1));
    RefreshFourWayColors();
}
} // namespace Game
