/*
 * Fills a navigator grid with one column of buttons and moves its highlight to a button under a
 * held finger, so that keys and touch share one selection.
 */
#include "Game/Battle/PanelNavigation.h"

#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game::PanelNavigation
{
void BuildButtonColumn(const Ref<GridNavigator>& navigator, std::initializer_list<Ref<KeltoEngine::GUITexture>> buttons)
{
    navigator->Reset();
    int32_t row = 0;
    for (const Ref<KeltoEngine::GUITexture>& button : buttons)
        navigator->AddEntry(button->get_gameObject(), 0, row++);
    // The counts come after the entries they count: three buttons fill rows 0 to 2 of column 0.
    navigator->RecountColumns();
    navigator->RecountRows(0);
    navigator->Select(0, 0);
}

void FollowHeldButton(const Ref<GridNavigator>& navigator, int32_t row) { FollowHeldCell(navigator, 0, row); }

void FollowHeldCell(const Ref<GridNavigator>& navigator, int32_t column, int32_t row)
{
    // A held button calls this every frame, so a cell already selected leaves early.
    if (!navigator || (navigator->GetRow() == row && navigator->GetColumn() == column))
        return;
    navigator->Select(column, row);
    navigator->SetSavedColor(GuiPalette::Statics().tint0);
    navigator->RecountRows(column);
}
} // namespace Game::PanelNavigation
