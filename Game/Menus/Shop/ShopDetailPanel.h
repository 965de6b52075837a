#pragma once
// Game.ShopDetailPanel: the shop screen's panel of the selected item: its
// icon, its title and description (texts in language 0, one title picture
// per category in the others), its level against its maximum, the price of
// its next upgrade, and the buy button that buys one upgrade through the
// shop list. It is shown only for owned items outside category 1; hiding it
// switches off the GUI elements of the panel's direct children, the buy
// button among them, which also takes it out of the screen controller's key
// navigation.
//
// The shop list asks for a refresh after every change of selection or
// category; the panel's own update refreshes it once more after an upgrade
// (dirty). While an upgrade runs (locked) the whole screen is busy through
// the controlling menu. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Component;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class AdEventMenu;
class ShopListMenu;
class TouchButton;

class ShopDetailPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ShopDetailPanel, KeltoEngine::ScriptBehaviour)

public:
    // Title pictures: categories 0 and 1 share the first.
    static constexpr const char* kTitleImageA = "Items/ShopTitleWeapons";
    static constexpr const char* kTitleImageB = "Items/ShopTitleGear";
    static constexpr const char* kTitleImageC = "Items/ShopTitleSupplies";
    // Between level and maximum, and between price and upgrade step.
    static constexpr const char* kSeparator = " / ";
    // The price line at the maximum level; the tail is left out in the
    // refill category (3).
    static constexpr const char* kAtMaximumText = "MAX";
    static constexpr const char* kAtMaximumTail = " LEVEL";
    // A level shown as this is drawn red.
    static constexpr const char* kEmptyLevelText = "0";

    KELTO_FIELD(public, Ref<KeltoEngine::Component>, shopListHost);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, icon);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, titleText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, descriptionText);
    // Placed right after the level text.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, maximumText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, levelText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, priceText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, buyButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, titleImage);
    // By category.
    KELTO_FIELD(public, Ref<Array<System::String>>, titleImageNames);
    KELTO_FIELD(public, Ref<TouchButton>, buyButton);
    KELTO_FIELD(public, Ref<ShopListMenu>, shopList);
    // The record shown last.
    KELTO_FIELD(public, Ref<Array<System::String>>, record);
    KELTO_FIELD(public, bool, dirty);
    KELTO_FIELD(public, bool, visible);
    KELTO_FIELD(public, bool, locked);
    // Told when the panel locks; may be unset.
    KELTO_FIELD(public, Ref<AdEventMenu>, controllingMenu);

    void ctor();

    // The buy button, the shop list, the language's title elements; dirty.
    KELTO_METHOD(public_virtual, void, Start, ());
    // The GUI elements of the direct children on or off; then the title
    // texts in language 0 only, the title picture in the others.
    KELTO_METHOD(public_virtual, void, SetVisible, (bool value));
    // Refreshes the panel for the shop list's selected item.
    KELTO_METHOD(public_virtual, void, ShowSelectedItem, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // Passed on to the controlling menu's busy switch.
    KELTO_METHOD(public_virtual, void, SetLocked, (bool value));
    KELTO_METHOD(public_virtual, void, OnBuyPressed, ());
    // One upgrade; a refusal plays the refused sound.
    KELTO_METHOD(public_virtual, void, BuyUpgrade, ());
    KELTO_METHOD(public_virtual, bool, IsAtMaximum, ());
    KELTO_METHOD(public_virtual, bool, IsTooExpensive, ());

private:
    void ShowTitleElements();
};
} // namespace Game
