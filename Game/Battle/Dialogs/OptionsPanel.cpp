// The options panel's construction, waking and widgets (knobs, tints, tabs,
// pages, the end of a drag), and how an owner opens it: the owner and the
// player it serves, the working copy of the settings, the first tints and
// the key-navigation grid.
#include "Game/Battle/Dialogs/OptionsPanel.h"

#include "Game/Battle/PausePanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/Menus/Battle/PanelTwinA.h"
#include "Game/Menus/Battle/PanelTwinB.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Mathf;
using KeltoEngine::Rect;

namespace
{
// Each pair is {row, column}, the reverse of the navigator's own calls, which take the column
// first. The result is a jagged array with one two-element array per button, in button order.
Ref<Array<Array<int32_t>>> Cells(std::initializer_list<std::pair<int32_t, int32_t>> cells)
{
    Ref<Array<Array<int32_t>>> array = Array<Array<int32_t>>::New(int32_t(cells.size()));
    int32_t i = 0;
    for (const auto& [row, column] : cells)
        array[i++] = Array<int32_t>::New({row, column});
    return array;
}

void SetInsetY(const Ref<GUITexture>& texture, float y)
{
    // The rect is a local copy, so the changed y reaches the texture only when the whole rect is
    // set back.
    Rect inset = texture->get_pixelInset();
    inset.set_y(y);
    texture->set_pixelInset(inset);
}

void PlaceKnob(const Ref<GUITexture>& knob, float minX, float maxX, int32_t percent)
{
    // The cast keeps the division in floating point; in integers, each percent below 100 would
    // give 0. With ends 474 and 762, 25 percent gives 474 + 288 * 0.25 = 546.
    const float x = Mathf::Lerp(minX, maxX, float(percent) / 100.0f);
    Rect inset = knob->get_pixelInset();
    inset.set_x(x);
    knob->set_pixelInset(inset);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }
} // namespace

void OptionsPanel::ctor()
{
    // The texture arrays' lengths drive the loops in Awake, which write to the same index of the
    // button arrays allocated below, so the two sizes of each group have to stay equal.
    menuButtonTextures = Array<GUITexture>::New(4);
    optionButtonTextures = Array<GUITexture>::New(6);
    qualityButtonTextures = Array<GUITexture>::New(2);
    controlSliderBars = Array<GUITexture>::New(1);
    controlSliderKnobs = Array<GUITexture>::New(1);
    volumeSliderBars = Array<GUITexture>::New(2);
    volumeSliderKnobs = Array<GUITexture>::New(2);
    pageTitleImages = Array<KeltoEngine::Texture>::New(2);
    menuButtons = Array<TouchButton>::New(4);
    optionButtons = Array<TouchButton>::New(6);
    qualityButtons = Array<TouchButton>::New(2);
    tabDropOffset = 6.0f;
    sliderMinX = 474.0f;
    sliderMaxX = 762.0f;
    dragFingerId = -1;
    // With this default, a sound asked for before Open finds no player controller and is skipped;
    // mode 0 would go straight to the owner instead.
    ownerMode = 1;
    menuButtonColors = Array<Color>::New(4);
    optionButtonColors = Array<Color>::New(6);
    qualityButtonColors = Array<Color>::New(2);
    // These cells have to agree with the grid that Open builds: menu button 2 is {0, 1} here and
    // column 1, row 0 there. Moving a button in one place means moving it in the other.
    menuButtonCells = Cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    optionButtonCells = Cells({{0, 2}, {1, 2}, {0, 4}, {1, 4}, {2, 4}, {3, 4}});
    qualityButtonCells = Cells({{0, 7}, {1, 7}});
}

// This has to run before Open, which tints through the TouchButtons made here, places knobs
// between the scaled slider ends and fills the grid only if the navigator has been fetched. The
// scaling overwrites its own inputs, so a second run would scale the positions twice.
void OptionsPanel::Awake()
{
    showDebugGui = Debug::get_isDebugBuild();
    for (int32_t i = 0; i < menuButtonTextures->Length(); ++i)
        menuButtons[i] = New<TouchButton>(menuButtonTextures[i]);
    for (int32_t i = 0; i < optionButtonTextures->Length(); ++i)
        optionButtons[i] = New<TouchButton>(optionButtonTextures[i]);
    for (int32_t i = 0; i < qualityButtonTextures->Length(); ++i)
        qualityButtons[i] = New<TouchButton>(qualityButtonTextures[i]);

    const float scale = ScreenScale::GetScale();
    const float offsetX = ScreenScale::GetOffsetX();
    // At scale 2 with an offset of 10, the ends 474 and 762 become 958 and 1534. The tab drop
    // below is a distance, not a position, so it takes the scale without the offset: 6 becomes 12.
    sliderMinX = offsetX + sliderMinX * scale;
    sliderMaxX = offsetX + sliderMaxX * scale;
    tabDropOffset = tabDropOffset * scale;

    // Read before PlaceTabs moves anything, because that call derives both tab heights from this
    // value and from the drop scaled just above.
    tabBaseY = menuButtonTextures[0]->get_pixelInset().get_y();
    PlaceTabs(currentPage);

    const GameState::StaticFields& state = GameState::Statics();
    // The letters are shifted by one: object A follows debugToggleB and object B follows
    // debugToggleC, the same pairing the debug menu uses. Both objects are optional.
    if (debugObjectA)
        debugObjectA->SetActiveRecursively(state.debugToggleB);
    if (Debug::get_isDebugBuild())
        Debug::LogWarning("OptionsPanel: debug object B "_s + (debugObjectB ? debugObjectB->get_name() : "none"_s));
    if (debugObjectB)
        debugObjectB->SetActiveRecursively(state.debugToggleC);

    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
}

void OptionsPanel::PlaySound(int32_t soundIndex)
{
    if (ownerMode == 0)
        As<TitleMenu>(owner)->PlaySound(soundIndex);
    else if (ownerMode >= 1 && ownerMode <= 3 && playerController)
        playerController->AddWeaponSound(soundIndex);
}

void OptionsPanel::Open(Ref<GameObject> ownerObject, int32_t mode)
{
    // PlaySound and Close choose the type they cast owner to by this mode, so the mode and the
    // component fetched below have to change together.
    ownerMode = mode;
    if (mode == 0)
    {
        owner = ownerObject->GetComponent<TitleMenu>();
    }
    else if (mode >= 1 && mode <= 3)
    {
        if (mode == 1)
            owner = ownerObject->GetComponent<PausePanel>();
        else if (mode == 2)
            owner = ownerObject->GetComponent<PanelTwinA>();
        else
            owner = ownerObject->GetComponent<PanelTwinB>();
        Ref<GameObject> player = GameObject::FindWithTag(EnemyLiterals::PlayerTag());
        playerController = player->FindComponentInChildren<PlayerController>();
        if (!playerController && Debug::get_isDebugBuild())
            Debug::Log("OptionsPanel: no player controller"_s);
    }
    // Each opening starts on page 0, whatever page was showing at the last close; the tab tints
    // set further down assume this.
    currentPage = 0;
    dragSliderIndex = 0;

    // Clamping comes before the first read, since the values below place knobs and choose tints.
    // Edits go into this copy, so dropping it is enough to undo all but the volumes.
    editedSettings = GameState::GetSettingsCopy();
    ClampSettings();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    const int32_t set = editedSettings[0];
    if (Debug::get_isDebugBuild())
        Debug::Log("OptionsPanel: option set "_s + set);
    SetOptionButtonColor(0, set == 0 ? palette.tint0 : palette.tint5);
    SetOptionButtonColor(1, set == 1 ? palette.tint0 : palette.tint5);
    optionSet0Element->set_enabled(set == 0);
    optionSet1Element->set_enabled(set != 0);
    if (Debug::get_isDebugBuild())
        Debug::Log("OptionsPanel: sliders "_s + editedSettings[6] + " "_s + editedSettings[1]);
    // Each option set has its own slider entry, but both share one knob, so the active set decides
    // which entry is displayed.
    SetControlSliderValue(0, set == 0 ? editedSettings[6] : editedSettings[1]);
    if (Debug::get_isDebugBuild())
        Debug::Log("OptionsPanel: effects volume "_s + editedSettings[2] + ", quality "_s + editedSettings[3]);
    SetVolumeSliderValue(0, editedSettings[2]);
    // Taken after clamping, so Cancel restores a volume in range: a stored 130 comes back as 100.
    savedEffectsVolume = editedSettings[2];

    // The stored level, as the rest of the game reads it.
    SetQualityButtonColor(0, GameState::GetQualityLevel() == 1 ? palette.tint0 : palette.tint5);
    // The button index is the level minus one, so at level 0 both buttons are dim.
    SetQualityButtonColor(1, GameState::GetQualityLevel() == 2 ? palette.tint0 : palette.tint5);
    SetMenuButtonColor(2, palette.tint0);
    SetMenuButtonColor(3, palette.tint0);
    SetMenuButtonColor(0, palette.tint0);
    SetMenuButtonColor(1, palette.tint5);
    if (Debug::get_isDebugBuild())
        Debug::Log("OptionsPanel: four-way "_s + editedSettings[7] + " "_s + editedSettings[4] + ", music volume "_s +
                   editedSettings[5]);
    RefreshFourWayColors();
    SetVolumeSliderValue(1, editedSettings[5]);
    savedMusicVolume = editedSettings[5];
    ShowPage(currentPage);

    // All controls are filled by now; without a navigator only the key grid is left out.
    if (!navigator)
        return;
    // The navigator comes from GameState and is not the panel's own, so it is reset before the
    // panel's entries go in.
    navigator->Reset();
    // The arguments are column, then row. Columns 0 and 1 hold the menu buttons, 2 the option
    // sets, 3 the control slider, 4 the four-way choice, 5 and 6 the volumes and 7 the quality.
    // RefreshColumnColors and SelectNavigatorColumn switch on these same numbers.
    navigator->AddEntry(menuButtonTextures[0]->get_gameObject(), 0, 0);
    navigator->AddEntry(menuButtonTextures[1]->get_gameObject(), 0, 1);
    navigator->AddEntry(menuButtonTextures[2]->get_gameObject(), 1, 0);
    navigator->AddEntry(menuButtonTextures[3]->get_gameObject(), 1, 1);
    navigator->AddEntry(optionButtonTextures[0]->get_gameObject(), 2, 0);
    navigator->AddEntry(optionButtonTextures[1]->get_gameObject(), 2, 1);
    navigator->AddEntry(controlSliderKnobs[0]->get_gameObject(), 3, 0);
    // Buttons 2 to 5 land on rows 0 to 3, so the row equals the stored choice and can be selected
    // from the setting directly.
    for (int32_t row = 0; row < 4; ++row)
        navigator->AddEntry(optionButtonTextures[row + 2]->get_gameObject(), 4, row);
    navigator->AddEntry(volumeSliderKnobs[0]->get_gameObject(), 5, 0);
    navigator->AddEntry(volumeSliderKnobs[1]->get_gameObject(), 6, 0);
    navigator->AddEntry(qualityButtonTextures[0]->get_gameObject(), 7, 0);
    navigator->AddEntry(qualityButtonTextures[1]->get_gameObject(), 7, 1);
    navigator->RecountColumns();
    navigator->RecountRows(0);
    navigator->Select(0, 0);
}

void OptionsPanel::ClampSettings()
{
    // Stored values come from a file: out of range they would put knobs off
    // their tracks and tint buttons the panel does not have. An entry the
    // copy lacks is left for the first reader to fail on.
    struct Range
    {
        int32_t entry, low, high;
    };
    // Entries 0, 4 and 7 are absent because they do not go to the nearest limit: a volume of 130
    // becomes 100, but a four-way choice of 5 becomes 0, not 3.
    static constexpr Range kRanges[] = {{1, 0, 100}, {2, 0, 100}, {3, 0, 2}, {5, 0, 100}, {6, 0, 100}};
    Ref<Array<int32_t>> settings = editedSettings;
    const int32_t length = settings->Length();
    // Any nonzero set counts as set 1, matching the test in FourWayEntry, and later comparisons
    // with exactly 1 then hold.
    if (length > 0 && settings[0] != 0)
        settings[0] = 1;
    for (const Range& range : kRanges)
        if (range.entry < length)
            settings[range.entry] = Clamp(settings[range.entry], range.low, range.high);
    // A smoothing level outside 0-3 reads as 0 everywhere else in the game.
    for (int32_t entry : {4, 7})
        if (entry < length && (settings[entry] < 0 || settings[entry] > 3))
            settings[entry] = 0;
}

// Moves the knob only; the settings entry is left to the caller.
void OptionsPanel::SetControlSliderValue(int32_t index, int32_t percent)
{
    PlaceKnob(controlSliderKnobs[index], sliderMinX, sliderMaxX, percent);
}

void OptionsPanel::SetVolumeSliderValue(int32_t index, int32_t percent)
{
    PlaceKnob(volumeSliderKnobs[index], sliderMinX, sliderMaxX, percent);
}

void OptionsPanel::SetMenuButtonColor(int32_t index, Color color)
{
    menuButtonColors[index] = color;
    menuButtons[index]->texture->set_color(color);
}

void OptionsPanel::SetOptionButtonColor(int32_t index, Color color)
{
    optionButtonColors[index] = color;
    optionButtons[index]->texture->set_color(color);
}

void OptionsPanel::SetQualityButtonColor(int32_t index, Color color)
{
    qualityButtonColors[index] = color;
    qualityButtons[index]->texture->set_color(color);
}

void OptionsPanel::SetVisible(bool show)
{
    get_gameObject()->SetActiveRecursively(show);
    // Tested after the activation, because the first show runs Awake, which sets showDebugGui.
    if (show)
        debugGuiBehaviour->set_enabled(showDebugGui);
}

void OptionsPanel::EndSliderDrag()
{
    dragFingerId = -1;
    const Color untinted = GuiPalette::Statics().tint0;
    // Page 0 has one track and page 1 has two, so the same index is checked against a different
    // limit on each page.
    const int32_t sliders = currentPage == 0 ? 1 : 2;
    Ref<Array<GUITexture>> bars = currentPage == 0 ? controlSliderBars : volumeSliderBars;
    if (dragSliderIndex >= 0 && dragSliderIndex < sliders)
        bars[dragSliderIndex]->set_color(untinted);
    else if (Debug::get_isDebugBuild())
        Debug::LogError("OptionsPanel: bad slider index "_s + dragSliderIndex);
    isDragging = false;
}

void OptionsPanel::PlaceTabs(int32_t page)
{
    // Both heights come from the stored base, not from where the tabs are now, so repeated calls
    // do not make them drift. With a base of 200 and a drop of 12, the lowered tab sits at 188.
    const float lowered = tabBaseY - tabDropOffset;
    SetInsetY(menuButtonTextures[0], page == 0 ? tabBaseY : lowered);
    SetInsetY(menuButtonTextures[1], page == 0 ? lowered : tabBaseY);
}

void OptionsPanel::ShowPage(int32_t page)
{
    // An index of 1 left over from page 1 would have no slider on page 0.
    dragSliderIndex = 0;
    PlaceTabs(page);
    page0Root->SetActiveRecursively(page == 0);
    page1Root->SetActiveRecursively(page != 0);
    pageTitleTexture->set_texture(pageTitleImages[page]);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::OptionsPanel, "Assembly-CSharp", "Game", "OptionsPanel") {}
