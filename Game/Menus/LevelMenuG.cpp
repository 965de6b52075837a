/*
 * Runs a pop-up menu of four link entries and a close button, where an entry without an address is
 * dimmed and cannot be opened. Showing the panel dims those entries and then builds the key grid
 * from the resulting colours. Each frame, keys and touches both end in Close or OpenEntry, which
 * opens a web address, a reward panel or another scene. Entry numbers start at 1 and match the
 * button indices, while the shared address list starts at 0, so entry n uses address n - 1.
 */
#include "Game/Menus/LevelMenuG.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/LinkPrompt.h"
#include "Game/Battle/PanelNavigation.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/Menus/PopupPanelTouch.h"
#include "Game/Plugins/AnalyticsBinding.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::GUITexture;
using System::String;

namespace
{
constexpr int32_t kMoveSound = 0;
constexpr int32_t kLinkMenuCloseSound = 1;
constexpr int32_t kCloseColumn = 1;
constexpr int32_t kRewardEntry = 4;

Ref<Array<String>> Addresses() { return GameState::Statics().linkUrls; }
} // namespace

void LevelMenuG::ctor()
{
    buttonTextures = Array<GUITexture>::New(5);
    outsideFingerId = -1;
    // Also serves as a marker: BuildGrid recognises a disabled button by comparing its colour with
    // this one. Giving an enabled button the same colour would disable it in the key grid.
    disabledColor = KeltoEngine::Color(0.1f, 0.1f, 0.1f, 0.5f);
    buttonCells = Array<Array<int32_t>>::New(5);
    // Each pair is (row, column). Button 0, close, stands alone in column 1, and buttons 1 to 4
    // fill rows 0 to 3 of column 0.
    const int32_t cells[5][2] = {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}};
    for (int32_t i = 0; i < 5; ++i)
    {
        buttonCells[i] = Array<int32_t>::New(2);
        buttonCells[i][0] = cells[i][0];
        buttonCells[i][1] = cells[i][1];
    }
}

void LevelMenuG::Awake()
{
    rewardPanel = rewardPanelObject->GetComponent<LinkPrompt>();
    BuildButtons();
    // Taken once; Update passes this rectangle to the touch step, so moving the panel texture
    // later does not move it.
    panelRect = panelTexture->get_pixelInset();
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
}

// The panel has no sound source of its own, so owner must be set before a key move or a close.
void LevelMenuG::PlaySound(int32_t index) { owner->PlaySound(index); }

// The index counts from 0 and is not checked here, so callers have to keep it within the list.
bool LevelMenuG::HasAddress(int32_t index) { return Addresses()[index]->get_Length() != 0; }

void LevelMenuG::SetVisible(bool show)
{
    TouchButtonPanel::SetVisible(show);
    if (!show)
        return;
    // Has to come before BuildGrid, which reads the colours set here to decide which entries are
    // enabled.
    DimNumberedChildren();
    if (navigator)
        BuildGrid();
}

// Nothing undims: an address cannot come back while the title scene runs.
void LevelMenuG::DimNumberedChildren()
{
    // Children are matched by name: the part after the first separator must be a number from 1 to
    // the address count. A second part of 3 ties the child to address index 2; names without such
    // a number are passed over.
    const char16_t separator = String::New(kSeparator)->get_Chars(0);
    for (Ref<KeltoEngine::Transform> child : *get_gameObject()->FindComponentsInChildren<KeltoEngine::Transform>(false))
    {
        if (child->get_gameObject() == get_gameObject())
            continue;
        Ref<Array<String>> parts = child->get_gameObject()->get_name()->Split(separator);
        int32_t number = 0;
        if (parts->Length() < 2 || !System::Int32::TryParse(parts[1], number) || number < 1 || number > Addresses()->Length())
            continue;
        Ref<GUITexture> texture = child->GetComponent<GUITexture>();
        if (texture && !HasAddress(number - 1))
            texture->set_color(disabledColor);
    }
}

void LevelMenuG::BuildGrid()
{
    navigator->Reset();
    const KeltoEngine::Color normal = GuiPalette::Statics().tint0;
    // Clears tints left from earlier use but spares the disabled colour, which is still needed as
    // the marker just below.
    for (Ref<GUITexture> texture : *buttonTextures)
        if (texture->get_color() != disabledColor)
            texture->set_color(normal);
    for (int32_t k = 1; k <= 4; ++k)
        navigator->AddEntryWithState(buttonTextures[k]->get_gameObject(), 0, k - 1,
                                     buttonTextures[k]->get_color() != disabledColor);
    navigator->AddEntry(buttonTextures[0]->get_gameObject(), kCloseColumn, 0);
    navigator->RecountColumns();
    navigator->RecountRows(0);
    // Puts the cursor on the first entry with an address: if only the third has one, it starts in
    // row 2. If none has one, the navigator's row and column stay as they are.
    for (int32_t j = 0; j < Addresses()->Length(); ++j)
    {
        if (!HasAddress(j))
            continue;
        navigator->SetRow(j);
        navigator->SetColumn(0);
        break;
    }
    navigator->Select(navigator->GetColumn(), navigator->GetRow());
}

void LevelMenuG::SelectCell(int32_t column, int32_t row)
{
    // Used for jumps between the two columns. The rows are recounted afterwards because the
    // columns differ in length, four against one.
    navigator->SetRow(row);
    navigator->SetColumn(column);
    navigator->Select(navigator->GetColumn(), navigator->GetRow());
    navigator->RecountRows(navigator->GetColumn());
}

void LevelMenuG::UpdateKeys()
{
    navigator->UpdateBlink(!keyInput || keyInput->IsKeyNavigationActive());
    // Both are read before any key is handled, so the up and down branches decide from the
    // position at the start of the frame.
    const int32_t column = navigator->GetColumn(), row = navigator->GetRow();
    const int32_t count = Addresses()->Length();
    if (GuiUtil::EditorKeyUpX())
    {
        if (column != 0)
        {
            if (row == 0)
                Close();
        }
        else
            OpenEntry(row + 1);
    }
    if (GuiUtil::EditorKeyUpArrowUp())
    {
        PlaySound(kMoveSound);
        // Up and down form a ring through the close button. With addresses in rows 0 and 2 only,
        // up from row 0 goes to close, and up from close goes to row 2.
        bool addressAbove = false;
        for (int32_t j = row - 1; j >= 0 && !addressAbove; --j)
            addressAbove = HasAddress(j);
        int32_t last = -1;
        for (int32_t j = count - 1; j >= 0 && last < 0; --j)
            if (HasAddress(j))
                last = j;
        // MoveRow is used in column 0 only if some row above has an address; otherwise the cursor
        // leaves for the close button.
        if (column == 0 && row > 0 && addressAbove)
            navigator->MoveRow(false);
        else if (column == 0)
            SelectCell(kCloseColumn, 0);
        else if (column == kCloseColumn && row == 0 && last >= 0)
            SelectCell(0, last);
        else
            navigator->MoveRow(false);
    }
    else if (GuiUtil::EditorKeyUpArrowDown())
    {
        PlaySound(kMoveSound);
        bool addressBelow = false;
        for (int32_t j = row + 1; j < count && !addressBelow; ++j)
            addressBelow = HasAddress(j);
        int32_t first = -1;
        for (int32_t j = 0; j < count && first < 0; ++j)
            if (HasAddress(j))
                first = j;
        // The mirror case: from the last row that has an address, down goes to close, and from
        // close it goes to the first such row.
        if (column == 0 && (row == count - 1 || !addressBelow))
            SelectCell(kCloseColumn, 0);
        else if (column == 0)
            navigator->MoveRow(true);
        else if (column == kCloseColumn && row == 0 && first >= 0)
            SelectCell(0, first);
        else
            navigator->MoveRow(true);
    }
    if (GuiUtil::EditorKeyUpArrowLeft())
    {
        PlaySound(kMoveSound);
        navigator->MoveColumn(false);
    }
    else if (GuiUtil::EditorKeyUpArrowRight())
    {
        PlaySound(kMoveSound);
        navigator->MoveColumn(true);
    }
}

void LevelMenuG::Update()
{
    if (navigator)
        UpdateKeys();
    // The first function tells the touch step which buttons to treat as disabled; close, index 0,
    // never is. The second moves the key cursor to a held button's cell, swapping the stored (row,
    // column) into column, row.
    const int32_t action = PopupPanel::Step(
        buttons, panelRect, outsideTouch, outsideFingerId, [this](int32_t i) { return i > 0 && !HasAddress(i - 1); },
        [this](int32_t i) { PanelNavigation::FollowHeldCell(navigator, buttonCells[i][1], buttonCells[i][0]); });
    // A positive result is the index of the button pressed and is passed on unchanged as the entry
    // number. Other negative results do nothing.
    if (action == PopupPanel::kOutsideRelease)
    {
        Close();
        ResetOutsideTouch();
    }
    else if (action == 0)
        Close();
    else if (action > 0)
        OpenEntry(action);
}

void LevelMenuG::Close()
{
    PlaySound(kLinkMenuCloseSound);
    Hide();
}

void LevelMenuG::OpenEntry(int32_t entry)
{
    const int32_t i = entry - 1;
    Ref<String> address = Addresses()[i]; // out of range raises: a caller error
    const GameState::StaticFields& state = GameState::Statics();
    // While the offer is open, entry 4 leads to the reward panel and returns, so neither the
    // address nor the alternative scene is opened. All the conditions must hold, including that
    // the entry has an address.
    if (entry == kRewardEntry && state.linkOfferUsed == 0 && !state.linkRewardBlocked && GameState::IsPastDateA() &&
        HasAddress(i))
    {
        rewardPanel->Open(get_gameObject(), 0);
        rewardPanel->Show(true);
        return;
    }
    // Needed even though touch treats such buttons as disabled, because the key path calls this
    // with whatever row the cursor is on.
    if (!HasAddress(i))
        return;
    PlaySound(kMoveSound);
    // In this language entry 4 loads a scene in place of its address, and returns before the
    // analytics event.
    if (GameState::Statics().languageIndex == kAlternativeLanguage && entry == kRewardEntry)
    {
        KeltoEngine::Application::LoadLevel(FadePanel::ResolveSceneName(String::New(kLinkMenuAlternativeSceneName)));
        return;
    }
    // Logged before the address is opened, since opening it can hand the screen to another
    // application.
    if (GameState::Statics().analyticsEnabled)
    {
        Ref<AnalyticsParameters> parameters = New<AnalyticsParameters>();
        parameters->Add(String::New(kAddressKey), address);
        AnalyticsBinding::LogEvent(String::New(kLinkEvent), parameters, false);
    }
    KeltoEngine::Application::OpenURL(address);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuG, "Assembly-CSharp", "Game", "LevelMenuG") {}
