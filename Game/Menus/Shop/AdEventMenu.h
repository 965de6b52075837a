#pragma once
// Game.AdEventMenu: the shop screen's controller. Beside the shop list, the
// item panel (ItemListMenu) and the detail panel (ShopDetailPanel) it holds
// the screen's own parts: the stage label, Play (the next or the current
// stage's battle), Back (backSceneName) and the rewarded-video button, and
// it plays the menu sounds of all panels, drives key navigation over them,
// keeps the screen's busy state and pays the video rewards.
//
// Key navigation: the navigator's columns are the screen's areas, each
// entry's target the element's object:
//   0 Play, 1 the item panel's action element, 2 the item panel's category
//   tabs (tab i in row i), 3 the detail panel's buy button, 4 Back.
// Areas 1 and 3 count as enabled only while their element's object is
// active and its texture enabled (RefreshGridStates).
//
// Busy (a video playing or an upgrade running) makes Update do nothing and
// reaches the item panel as its input lock; busy never travels back from
// the panel. List busy (a drag of the shop list) only keeps the highlight
// blinking. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AudioSource;
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GridNavigator;
class ItemListMenu;
class KeyInputController;
class ShopDetailPanel;
class ShopListMenu;
class SoundPlayer;
class TouchButton;
class VideoAdOffer;

class AdEventMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AdEventMenu, KeltoEngine::ScriptBehaviour)

public:
    // The navigator's columns.
    KELTO_CONSTANT(public, int32_t, PlayArea, 0);
    KELTO_CONSTANT(public, int32_t, ActionArea, 1);
    KELTO_CONSTANT(public, int32_t, TabArea, 2);
    KELTO_CONSTANT(public, int32_t, BuyArea, 3);
    KELTO_CONSTANT(public, int32_t, BackArea, 4);

    // The menu sounds used here: tap, cursor and Play; Back and a reward.
    static constexpr int32_t kTapSound = 0;
    static constexpr int32_t kLeaveSound = 3;
    // The video result of a video watched to the end.
    static constexpr int32_t kVideoCompleted = 2;
    // Seconds of the fade to the battle or the back scene.
    static constexpr float kLeaveDelay = 0.5f;
    // The partners looked up when the scene left a link unset.
    static constexpr const char* kShopListObject = "Shop List";
    static constexpr const char* kShopListType = "ShopListMenu";
    static constexpr const char* kItemListObject = "Item Panel";
    static constexpr const char* kItemListType = "ItemListMenu";
    static constexpr const char* kDetailPanelObject = "Detail Panel";
    static constexpr const char* kDetailPanelType = "ShopDetailPanel";
    static constexpr const char* kSoundLibraryType = "SoundPlayer";

    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backButtonTexture);
    KELTO_FIELD(public, Ref<System::String>, backSceneName);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, playButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, stageLabel);
    KELTO_FIELD(public, Ref<TouchButton>, playButton);
    // Set while the shop list is dragged or held.
    KELTO_FIELD(public, bool, listBusy);
    // The menu's own object's sound player; null: silent.
    KELTO_FIELD(public, Ref<SoundPlayer>, soundLibrary);
    // The source of the first sound, reused by the later ones.
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);
    KELTO_FIELD(public, Ref<ShopListMenu>, shopList);
    KELTO_FIELD(public, Ref<ItemListMenu>, itemList);
    KELTO_FIELD(public, Ref<ShopDetailPanel>, detailPanel);
    // Null when key input or key navigation is switched off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, bool, gridBuilt);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<VideoAdOffer>, videoOffer);
    // Its object is the offer's ready indicator, shown and hidden by it.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, videoButtonTexture);
    // Made only while video offers are enabled.
    KELTO_FIELD(public, Ref<TouchButton>, videoButton);

    // Buttons, the stage label, the sound player.
    KELTO_METHOD(public_virtual, void, Awake, ());
    // Item notices, the partners, the navigation helpers, the video offer.
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, OnEnable, ());
    KELTO_METHOD(public_virtual, void, OnDisable, ());
    // The VideoAdEvents handler, only while video offers are enabled.
    KELTO_METHOD(public_virtual, void, SubscribeVideoResults, ());
    KELTO_METHOD(public_virtual, void, UnsubscribeVideoResults, ());
    KELTO_METHOD(public_virtual, void, Update, ());

    // Hiding removes the banner; showing does nothing.
    KELTO_METHOD(public_virtual, void, SetBannerVisible, (bool visible));
    // Menu sound number index of the sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    KELTO_METHOD(public_virtual, void, SetListBusy, ());
    KELTO_METHOD(public_virtual, void, ClearListBusy, ());
    // Stored, and handed to the item panel as its input lock.
    KELTO_METHOD(public_virtual, void, SetBusy, (bool value));

    // ---- key navigation (AdEventMenu_Navigation.cpp); nothing without a
    // navigator ----
    KELTO_METHOD(public_virtual, void, BuildNavigationGrid, ());
    KELTO_METHOD(public_virtual, void, RefreshGridStates, ());
    // Selects the cell and recounts its area's rows; area 2 shows the shop
    // list's current category whatever row is asked.
    KELTO_METHOD(public_virtual, void, FocusCell, (int32_t area, int32_t row));
    KELTO_METHOD(public_virtual, void, HighlightBuyArea, ());
    KELTO_METHOD(public_virtual, void, HighlightListArea, ());
    KELTO_METHOD(public_virtual, void, HighlightTab, (int32_t tab));
    KELTO_METHOD(public_virtual, void, HighlightListAreaOnce, ());
    // The shop list's selection one row on or back, wrapping.
    KELTO_METHOD(public_virtual, void, StepSelectedRow, (bool forward));

    // ---- leaving and the videos ----
    // The current (or, after a stage with continuing on, the next) stage's
    // battle; only the tap sound while a scene is loading.
    KELTO_METHOD(public_virtual, void, StartStage, ());
    KELTO_METHOD(public_virtual, void, GoBack, ());
    // 2 pays the reward and uses up one view; every result ends busy.
    KELTO_METHOD(public_virtual, void, OnVideoResult, (int32_t result));

private:
    // IsKeyNavigationActive of the key input; true without one.
    bool KeyNavigationMode();
    void HandleKeys();
    void HandleButtons();
    // Up or down between the areas.
    void MoveBetweenAreas(bool up);
    // Area 3 when its entry is enabled, else fallback.
    int32_t BuyAreaOr(int32_t fallback);
    // A link the scene left unset, by object and type name.
    Ref<KeltoEngine::Component> FindPartner(const char* objectName, const char* typeName);
};
} // namespace Game
