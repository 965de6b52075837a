#pragma once
// Game.ItemListMenu: the shop screen's item panel for the shop list's
// selected item: icon, name, price (red while the balance is below it), a
// third line, three rows of stat pips and four row labels; the action
// button (buy, equip, hidden once equipped); four category tabs with their
// attention badges; the previous and next arrows. The shop list owns the
// items, the category and every rule; this panel shows and forwards.
//
// The texts and stat textures are disabled at start and drawn here in the
// GUI pass, the whole group turned by tiltAngle about the frame's centre;
// the frame, icon, action button, tabs, badges and arrows stay ordinary GUI
// textures. guiRects: [0] the frame, [statRectBase + k] stat texture k
// (taken at start), [textRectBase + l] detail text l (taken again at each
// rebuild); every guiCentres element is the frame's centre.
//
// The partners are optional components with a SetBusy (bool) method (the
// screen controller, a companion list), called by name; an action marks
// them busy for its own duration (one without it raises
// MissingMethodException). While inputLocked or a scene is loading,
// touches are ignored. Arrays are bounds-checked: an index past a shorter
// array raises IndexOutOfRangeException. Main thread only.

#include "Game/Menus/Shop/RotatedGuiElement.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Component;
class ScriptBehaviour;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class ShopListMenu;

class ItemListMenu : public RotatedGuiElement
{
    KELTO_MANAGED_CLASS(ItemListMenu, RotatedGuiElement)

public:
    // Texture names, in the item pictures' folder (GameData's) like the
    // shop list's: the action button's, then the row labels (rows 0-2 of
    // the general tabs, of tab 3, the fourth row's general and tab-2 label).
    static constexpr const char* kBuyTexture = "ShopActionBuy";
    static constexpr const char* kEquipTexture = "ShopActionEquip";
    static constexpr const char* kLabelTextures[3] = {"ShopLabelPower", "ShopLabelRate", "ShopLabelCapacity"};
    static constexpr const char* kArmourLabelTextures[3] = {"ShopLabelArmour", "ShopLabelWeight", "ShopLabelAbsorb"};
    static constexpr const char* kFourthLabel = "ShopLabelStock";
    static constexpr const char* kExplosivesFourthLabel = "ShopLabelCarry";
    static constexpr const char* kPricePrefix = "$ ";
    // Between the amount and the limit of the third line ("30/300").
    static constexpr const char* kAmountSeparator = "/";
    // The partners' busy switch, a method of one bool.
    static constexpr const char* kBusyMethod = "SetBusy";

    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, frameElement);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, actionTexture);
    // [0] the item's icon.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, iconTextures);
    // [0-2] the pips of the stat rows, [3-6] the row labels (7).
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, statTextures);
    // [0] name, [1] price, [2] third line (3).
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, detailTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, tabTextures);
    // [0] previous, [1] next.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, pageTextures);
    // Pips of each stat row (3).
    KELTO_FIELD(public, Ref<Array<int32_t>>, statCounts);
    // Its object carries the ShopListMenu.
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, listHolder);
    // [i] shown while a notice waits in tab i; an unset one is skipped.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, tabBadges);
    KELTO_FIELD(public, Ref<TouchButton>, actionButton);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, tabButtons);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, pageButtons);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, guiCentres);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Rect>>, guiRects);
    KELTO_FIELD(public, int32_t, statRectBase);
    KELTO_FIELD(public, int32_t, textRectBase);
    // 0 can be bought, 1 can be equipped, 2 equipped.
    KELTO_FIELD(public, int32_t, entryState);
    KELTO_FIELD(public, Ref<ShopListMenu>, shopList);
    KELTO_FIELD(public, Ref<Array<System::String>>, selectedRecord);
    KELTO_FIELD(public, bool, needsRefresh);
    KELTO_FIELD(public, bool, inputLocked);
    // Whether keys drive the screen (the panel has no key elements).
    KELTO_FIELD(public, bool, keyNavigationMode);
    // Optional components with a busy switch (AdEventMenu, ListMenuE).
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, partnerMenu);
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, partnerList);
    KELTO_FIELD(public, bool, chargeCurrency);

    void ctor();

    // Buttons, the shop list, the start rects; the first repaint fills the
    // panel.
    KELTO_METHOD(public_override, void, Start, ());
    // The action button, else the tabs and the arrows.
    KELTO_METHOD(public_override, void, Update, ());
    // At a frame's first repaint: a pending rebuild, then the texts and stat
    // textures turned about the frame's centre; then, in every GUI call, the
    // preview camera rendered over it. Nothing while a scene is loading.
    KELTO_METHOD(public_override, void, OnGUI, ());

    // The panel rebuilt for the shop list's selected item.
    KELTO_METHOD(public_virtual, void, RefreshDetails, ());
    // The tabs re-tinted and re-layered after the shop list's selection or
    // category changed: the current one lit and in front.
    KELTO_METHOD(public_virtual, void, RefreshTabs, ());
    // false once the shop list is ready: the panel handles input from then.
    KELTO_METHOD(public_virtual, void, SetInputLocked, (bool locked));
    KELTO_METHOD(public_virtual, void, SetPartnersBusy, (bool busy));
    KELTO_METHOD(public_virtual, void, OnActionTapped, ());
    KELTO_METHOD(public_virtual, void, RunAction, (bool charge));
    // Buys (state 0) or equips (state 1) the selected item through the shop
    // list; refused, the refusal sound.
    KELTO_METHOD(public_virtual, void, ApplyAction, ());
    KELTO_METHOD(public_virtual, void, SetPageButtonsVisible, (bool visible));
    // The tap sound, then the shop list's category.
    KELTO_METHOD(public_virtual, void, SelectTab, (int32_t tab));
    // The tabs' attention badges from the game state's notices.
    KELTO_METHOD(public_virtual, void, RefreshTabBadges, ());
    // Whether keys drive the screen; stored (the panel has no key elements).
    KELTO_METHOD(public_virtual, void, SetKeyNavigationMode, (bool active));
};
} // namespace Game
