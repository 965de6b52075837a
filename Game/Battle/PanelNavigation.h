#pragma once
// Key navigation of the battle's small panels (pause, continue offer, link
// prompt), whose buttons stand in one navigator column, one row each.
// Main thread only.

#include "Platform/Aotrun/Managed.h"

#include <initializer_list>

namespace KeltoEngine
{
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GridNavigator;

namespace PanelNavigation
{
// The grid rebuilt with the buttons' objects in column 0, rows in order;
// row 0 selected. The navigator must not be null.
void BuildButtonColumn(const Ref<GridNavigator>& navigator, std::initializer_list<Ref<KeltoEngine::GUITexture>> buttons);
// A finger held on the button of row: the highlight moves to it, with the
// palette's normal tint to restore, unless it is there already. Nothing
// without a navigator.
void FollowHeldButton(const Ref<GridNavigator>& navigator, int32_t row);
// The same for a button at (column, row) of a wider grid.
void FollowHeldCell(const Ref<GridNavigator>& navigator, int32_t column, int32_t row);
} // namespace PanelNavigation
} // namespace Game
