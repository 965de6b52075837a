#pragma once
// Game.MenuPanelB: a two-button panel over the chapter select screen. The
// first button marks a stage launch (saved at once) and leaves for the
// pre-battle scene; the second leaves for GameState::panelExitScene. While
// up it drives its own column of the shared navigator; Close unblocks the
// menu under it and destroys the panel. Whoever shows the panel gives it
// its owner (SetOwner) first: the actions need it. A second tap during the
// fade repeats the sound and the mark; the fade panel loads once.
//
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class ItemScrollMenu;
class KeyInputController;

class MenuPanelB : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MenuPanelB, KeltoEngine::ScriptBehaviour)

public:
    // Element 0 the first button, element 1 the second.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<ItemScrollMenu>, owner);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // While set touches are ignored; the keys still act.
    KELTO_FIELD(public, bool, inputDisabled);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    // The buttons at column 0, rows 0 and 1; the second selected.
    KELTO_METHOD(public_virtual, void, BuildNavigator, ());
    // The object's ItemScrollMenu, or null.
    KELTO_METHOD(public_virtual, void, SetOwner, (Ref<KeltoEngine::GameObject> menuObject));
    KELTO_METHOD(public_virtual, void, SetVisible, (bool visible));
    KELTO_METHOD(public_virtual, void, EnableInput, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, void, PlayOwnerSound, (int32_t clip));
    KELTO_METHOD(public_virtual, void, SetOwnerBlocked, (bool blocked));
    KELTO_METHOD(public_virtual, void, OnFirstButton, ());
    KELTO_METHOD(public_virtual, void, OnSecondButton, ());
};
} // namespace Game
