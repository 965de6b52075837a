#pragma once
// Game.MenuPanelA: the popup announcing one newly opened chapter: its card
// picture, the title of its mode and the chapter's name (texts in language
// 0, pictures in the others) and one close button, also on the navigator's
// action key. An owner opens it (Open, then Show(true)), which hides the
// owner; closing shows the owner again and asks it for its next notice.
// Owner kinds 1, 2 and 3 are the result screens of the main mode, mode B
// and mode C; other kinds leave the owner alone. Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class KeyInputController;
class PlayerController;

class MenuPanelA : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MenuPanelA, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, cardImage);
    // Language 0.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, modeTitleText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, chapterText);
    // Other languages.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, modeTitleImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, chapterImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, closeTexture);
    KELTO_FIELD(public, Ref<TouchButton>, closeButton);
    // Null while key navigation is off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, Ref<PlayerController>, player);
    // 1 the main mode's result screen (2 and 3 the other modes' screens).
    KELTO_FIELD(public, int32_t, ownerKind);
    // The owner's screen component; null when its object has none.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, owner);

    // The resource folder of the card pictures.
    static constexpr const char* kCardPathPrefix = "Menus/Cards/";

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, FindPlayerController, ());
    // Through the player; silent without one.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t n));
    // Fills the notice for mode (0-2) and chapter, which must lie in the
    // content tables, and hides the owner of that kind.
    KELTO_METHOD(public_virtual, void, Open,
                 (Ref<KeltoEngine::GameObject> ownerObject, int32_t kind, int32_t mode, int32_t chapter));
    // The panel's object tree on or off; showing puts the close button alone
    // on the navigator. Hiding leaves the navigator alone.
    KELTO_METHOD(public_virtual, void, Show, (bool on));
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, Close, ());
};
} // namespace Game
