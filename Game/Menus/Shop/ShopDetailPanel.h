#pragma once
// Game.ShopDetailPanel: the shop screen's panel of the selected item: its
// icon, title, description, level, maximum and upgrade price, and its
// upgrade button. Declared here with its fields and the operation the shop
// list calls ahead of its own work; each operation not built yet raises
// NotImplementedException naming it (see Game/Core/NotBuilt.h). Main thread
// only.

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
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, shopListHost);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, icon);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, titleText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, descriptionText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, maximumText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, levelText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, priceText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, buyButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, titleImage);
    KELTO_FIELD(public, Ref<Array<System::String>>, titleImageNames);
    KELTO_FIELD(public, Ref<TouchButton>, buyButton);
    KELTO_FIELD(public, Ref<ShopListMenu>, shopList);
    KELTO_FIELD(public, Ref<Array<System::String>>, record);
    KELTO_FIELD(public, bool, dirty);
    KELTO_FIELD(public, bool, visible);
    KELTO_FIELD(public, bool, locked);
    KELTO_FIELD(public, Ref<AdEventMenu>, controllingMenu);

    // Refreshes the panel for the shop list's selected item.
    KELTO_METHOD(public_virtual, void, ShowSelectedItem, ());
};
} // namespace Game
