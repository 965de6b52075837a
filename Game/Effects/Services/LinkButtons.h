#pragma once
// Game.LinkButtons: the title menu's link prompt. Three buttons: later, a
// page for the current language and a fixed page. A choice is logged to
// analytics, told to the owner, counted in the prompt countdown (later
// counts down, a link stops the prompt), and the panel closes and removes
// itself. Touches, and in the editor the X key and the arrows through the
// shared grid navigator. Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class KeyInputController;
class TitleMenu;

class LinkButtons : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LinkButtons, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<TitleMenu>, owner);
    // 0: the title menu, the only owner this panel knows.
    KELTO_FIELD(public, int32_t, ownerKind);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, bool, inputBlocked);

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, SetupNavigator, ());
    // True when the object carries no title menu.
    KELTO_METHOD(public_virtual, bool, SetOwner, (Ref<KeltoEngine::GameObject> ownerObject));
    KELTO_METHOD(public_virtual, void, SetActive, (bool active));
    KELTO_METHOD(public_virtual, void, ClearInputBlock, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, void, NotifyOwnerResult, (int32_t value));
    KELTO_METHOD(public_virtual, void, NotifyOwnerPanelOpen, (bool open));
    KELTO_METHOD(public_virtual, void, OnLaterPressed, ());
    KELTO_METHOD(public_virtual, void, OnLocalizedLinkPressed, ());
    KELTO_METHOD(public_virtual, void, OnFixedLinkPressed, ());
    void ctor();

private:
    void RunAction(int32_t button);
    void OpenLink(Ref<System::String> url, Ref<System::String> choice);
    void LogChoice(Ref<System::String> value);
};
} // namespace Game
