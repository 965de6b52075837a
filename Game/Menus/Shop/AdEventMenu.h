#pragma once
// Game.AdEventMenu: the shop screen's controller: menu sounds, the key
// navigation highlight over the screen's areas, Play and Back, and the
// rewarded videos. Declared here with its fields and the operations the
// shop list calls ahead of its own work; each operation not built yet
// raises NotImplementedException naming it (see Game/Core/NotBuilt.h).
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AudioSource;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class ItemListMenu;
class KeyInputController;
class ShopDetailPanel;
class ShopListMenu;
class SoundLibrary;
class TouchButton;
class VideoAdOffer;

class AdEventMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AdEventMenu, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backButtonTexture);
    KELTO_FIELD(public, Ref<System::String>, backSceneName);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, playButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, stageLabel);
    KELTO_FIELD(public, Ref<TouchButton>, playButton);
    // Set while the shop list is dragged or held.
    KELTO_FIELD(public, bool, listBusy);
    KELTO_FIELD(public, Ref<SoundLibrary>, soundLibrary);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);
    KELTO_FIELD(public, Ref<ShopListMenu>, shopList);
    KELTO_FIELD(public, Ref<ItemListMenu>, itemList);
    KELTO_FIELD(public, Ref<ShopDetailPanel>, detailPanel);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, bool, gridBuilt);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<VideoAdOffer>, videoOffer);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, videoButtonTexture);
    KELTO_FIELD(public, Ref<TouchButton>, videoButton);

    // Menu sound number index of the sound library.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    KELTO_METHOD(public_virtual, void, SetListBusy, ());
    KELTO_METHOD(public_virtual, void, ClearListBusy, ());
    KELTO_METHOD(public_virtual, void, HighlightBuyArea, ());
    KELTO_METHOD(public_virtual, void, HighlightListArea, ());
    KELTO_METHOD(public_virtual, void, HighlightTab, (int32_t tab));
    KELTO_METHOD(public_virtual, void, HighlightListAreaOnce, ());
    // The shop list's selection one row on or back, wrapping.
    KELTO_METHOD(public_virtual, void, StepSelectedRow, (bool forward));
};
} // namespace Game
