#pragma once
// Game.LevelMenuG: the title scene's link menu, a pop-up over the title menu
// (its owner, through the title-scene panel protocol) with a close button
// and four link entries. Entry k opens GameState's link address k - 1 in the
// browser (logged to analytics first); an entry without an address is
// dimmed, ignores touches and is skipped by the keys. The fourth entry shows
// the link prompt instead while its reward is open, and loads the
// alternative scene in the language-4 edition. A touch beginning outside the
// panel closes it on release. Main thread only.

#include "Game/Menus/TouchButtonPanels.h"

#include "ScriptingApi/Math/Color.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class KeyInputController;
class LinkPrompt;

class LevelMenuG : public TouchButtonPanel
{
    KELTO_MANAGED_CLASS(LevelMenuG, TouchButtonPanel)

public:
    // buttonTextures: [0] close, [1] to [4] link entries 1 to 4.
    // The object carrying the link prompt of the fourth entry's reward.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, rewardPanelObject);
    KELTO_FIELD(public, Ref<LinkPrompt>, rewardPanel);
    // The tint of an entry without an address.
    KELTO_FIELD(public, KeltoEngine::Color, disabledColor);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // (row, column) of each button in the grid: the entries in column 0,
    // the close button at row 0 of column 1.
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, buttonCells);

    // The analytics event of an opened link and its parameter, and the
    // separator of numbered children's names ("Link_3", "Link_3_Glow").
    static constexpr const char* kLinkEvent = "LinkMenuOpen";
    static constexpr const char* kAddressKey = "url";
    static constexpr const char* kSeparator = "_";
    static constexpr int32_t kAlternativeLanguage = 4;

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    // A sound request passed on to the title menu (0 move and open, 1 close).
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    // Showing dims the numbered children without an address and, with a
    // navigator, rebuilds the grid on the first entry with an address.
    KELTO_METHOD(public_override, void, SetVisible, (bool show));
    KELTO_METHOD(public_virtual, void, Update, ());
    // The close sound, then Hide.
    KELTO_METHOD(public_virtual, void, Close, ());
    // Entry 1 to 4.
    KELTO_METHOD(public_virtual, void, OpenEntry, (int32_t entry));

private:
    bool HasAddress(int32_t index);
    void DimNumberedChildren();
    void BuildGrid();
    void UpdateKeys();
    // The close button, or entry index as the selection.
    void SelectCell(int32_t column, int32_t row);
};
} // namespace Game
