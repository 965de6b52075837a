#pragma once
// The key navigator's column switch the result screens of every mode share:
// their buttons stand in two columns (retry, stage menu, loadout; back,
// next stage), and the up and down keys both cross to the other column,
// skipping a switched-off entry. Main thread only.

#include "Game/Toolkit/GridNavigator.h"

namespace Game::ResultNavigation
{
// (0, 0) <-> (1, 0); (0, 1 or 2) -> (1, 1) when enabled, else (1, 0);
// (1, 1) -> (0, 2) when enabled, else (0, 1); any other cell stays.
inline void CrossColumn(const Aotrun::Ref<GridNavigator>& navigator)
{
    int32_t column = navigator->GetColumn(), row = navigator->GetRow();
    if (column == 0)
    {
        column = 1;
        if (row != 0)
            row = navigator->IsEntryEnabled(1, 1) ? 1 : 0;
    }
    else if (column == 1 && (row == 0 || row == 1))
    {
        column = 0;
        if (row == 1)
            row = navigator->IsEntryEnabled(0, 2) ? 2 : 1;
    }
    navigator->SetColumn(column);
    navigator->SetRow(row);
    navigator->Select(column, row);
    navigator->RecountRows(column);
}
} // namespace Game::ResultNavigation
