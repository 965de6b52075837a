// AdEventMenu's key navigation: the grid over the screen's five areas, the
// keys of a frame, and the highlight steps the shop list asks for.
#include "Game/Menus/Shop/AdEventMenu.h"

#include "Game/Battle/PanelNavigation.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"

namespace Game
{
using KeltoEngine::GUITexture;

namespace
{
// An area's element takes part while it is on screen.
bool IsAreaElementShown(const Ref<GUITexture>& texture)
{
    // Both tests are needed: for an equipped entry the item panel only clears the texture's
    // enabled flag, and the object stays active.
    return texture->get_gameObject()->get_active() && texture->get_enabled();
}
} // namespace

// Starts from an empty grid, adds the entries of the five areas, and only then counts and selects,
// since the counts depend on the entries.
void AdEventMenu::BuildNavigationGrid()
{
    if (!navigator)
        return;
    navigator->Reset();
    navigator->AddEntry(playButtonTexture->get_gameObject(), PlayArea, 0);
    // Entered as disabled, like the buy button below. RefreshGridStates puts in the real state
    // when a move asks for it.
    navigator->AddEntryWithState(itemList->actionTexture->get_gameObject(), ActionArea, 0, false);
    Ref<Array<GUITexture>> tabs = itemList->tabTextures;
    // Tab i goes into row i; HandleKeys relies on this when it passes the navigator's row to
    // SelectTab.
    for (int32_t i = 0; i < tabs->Length(); ++i)
        navigator->AddEntry(tabs[i]->get_gameObject(), TabArea, i);
    navigator->AddEntryWithState(detailPanel->buyButtonTexture->get_gameObject(), BuyArea, 0, false);
    navigator->AddEntry(backButtonTexture->get_gameObject(), BackArea, 0);
    navigator->RecountColumns();
    // Only the area selected next is counted here. FocusCell counts another area's rows when the
    // cursor gets there.
    navigator->RecountRows(PlayArea);
    navigator->Select(PlayArea, navigator->GetRow());
    gridBuilt = true;
}

void AdEventMenu::RefreshGridStates()
{
    if (!navigator)
        return;
    navigator->SetEntryEnabled(ActionArea, 0, IsAreaElementShown(itemList->actionTexture));
    navigator->SetEntryEnabled(BuyArea, 0, IsAreaElementShown(detailPanel->buyButtonTexture));
}

void AdEventMenu::FocusCell(int32_t area, int32_t row)
{
    if (!navigator)
        return;
    // Entering the tabs lands on the open one: MoveBetweenAreas asks for row 0, and with category
    // 2 current this becomes row 2.
    if (area == TabArea)
        row = shopList->GetCategory();
    navigator->Select(area, row);
    navigator->RecountRows(area);
}

void AdEventMenu::HighlightBuyArea() { PanelNavigation::FollowHeldCell(navigator, BuyArea, 0); }

void AdEventMenu::HighlightListArea() { PanelNavigation::FollowHeldCell(navigator, ActionArea, 0); }

void AdEventMenu::HighlightListAreaOnce()
{
    if (navigator && navigator->GetColumn() != ActionArea)
        PanelNavigation::FollowHeldCell(navigator, ActionArea, 0);
}

void AdEventMenu::HighlightTab(int32_t tab)
{
    // Leaves a cursor already on the tab alone. FocusCell goes by the current category, so asking
    // for tab 3 while category 1 is open puts the cursor on row 1, and the next call passes this
    // test again.
    if (!navigator || (navigator->GetColumn() == TabArea && navigator->GetRow() == tab))
        return;
    FocusCell(TabArea, tab);
}

void AdEventMenu::StepSelectedRow(bool forward)
{
    PlaySound(kTapSound);
    const int32_t rows = GameState::Statics().itemStates[shopList->GetCategory()]->Length();
    int32_t row = shopList->GetSelectedRow() + (forward ? 1 : -1);
    // With 6 rows, a step back from row 0 gives -1 and becomes 5; a step on from row 5 gives 6 and
    // becomes 0. The category must have at least one row.
    if (row < 0)
        row = rows - 1;
    else if (row >= rows)
        row = 0;
    shopList->SelectRow(row);
}

int32_t AdEventMenu::BuyAreaOr(int32_t fallback)
{
    // The navigator knows only the states last handed to it, so they are renewed before the buy
    // entry is read.
    RefreshGridStates();
    return navigator->IsEntryEnabled(BuyArea, 0) ? BuyArea : fallback;
}

void AdEventMenu::MoveBetweenAreas(bool up)
{
    PlaySound(kTapSound);
    const int32_t area = navigator->GetColumn();
    int32_t to = area;
    // Down runs Play, action, tabs, buy and round to Play; up runs the other way. Back has the
    // same neighbours as Play. With the buy button hidden, down from the tabs goes to Play and up
    // from Play goes to the tabs.
    switch (area)
    {
    case PlayArea: to = up ? BuyAreaOr(TabArea) : ActionArea; break;
    case ActionArea: to = up ? PlayArea : TabArea; break;
    case TabArea: to = up ? ActionArea : BuyAreaOr(PlayArea); break;
    case BuyArea: to = up ? TabArea : PlayArea; break;
    case BackArea: to = up ? BuyAreaOr(TabArea) : ActionArea; break;
    default: break;
    }
    // From an area outside the grid nothing moves.
    if (area >= PlayArea && area <= BackArea)
    {
        navigator->SetColumn(to);
        navigator->SetRow(0);
    }
    // Recounts the rows of the area just entered and, for the tabs, replaces row 0 by the current
    // category.
    FocusCell(navigator->GetColumn(), navigator->GetRow());
}

void AdEventMenu::HandleKeys()
{
    // X acts on the area the cursor is in before this frame's arrow keys move it. The default case
    // takes Back, and also a column outside the grid.
    if (GuiUtil::EditorKeyUpX())
    {
        switch (navigator->GetColumn())
        {
        case PlayArea: StartStage(); break;
        case ActionArea: itemList->OnActionTapped(); break;
        case TabArea: break;
        case BuyArea: detailPanel->OnBuyPressed(); break;
        default: GoBack(); break;
        }
    }
    if (GuiUtil::EditorKeyUpArrowUp())
        MoveBetweenAreas(true);
    else if (GuiUtil::EditorKeyUpArrowDown())
        MoveBetweenAreas(false);
    // Left wins when both keys come up in one frame; past the return, not left means right.
    const bool left = GuiUtil::EditorKeyUpArrowLeft();
    if (!left && !GuiUtil::EditorKeyUpArrowRight())
        return;
    switch (const int32_t area = navigator->GetColumn())
    {
    // These two areas form a pair, so left and right both swap them.
    case PlayArea:
    case BackArea:
        PlaySound(kTapSound);
        navigator->SetColumn(area == PlayArea ? BackArea : PlayArea);
        navigator->SetRow(0);
        FocusCell(navigator->GetColumn(), navigator->GetRow());
        break;
    // Moves the shop list's selection; the navigator's cursor stays where it is.
    case ActionArea: StepSelectedRow(!left); break;
    case TabArea:
        navigator->MoveRow(!left);
        itemList->SelectTab(navigator->GetRow());
        // The tab just chosen is painted in tint0 by RefreshTabs. Before the move it had the tint5
        // of a tab not chosen, so the navigator is given the new colour to keep.
        navigator->SetSavedColor(GuiPalette::Statics().tint0);
        break;
    case BuyArea: break;
    default: FocusCell(area, navigator->GetRow()); break;
    }
}
} // namespace Game
