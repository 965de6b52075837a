#pragma once
// Game.ItemListMenu: the shop screen's item panel: the category tabs with
// their attention badges, the previous and next arrows and the action of
// the selected item (buy or equip). Declared here with its fields and the
// operations the shop list calls ahead of its own work; each operation not
// built yet raises NotImplementedException naming it (see
// Game/Core/NotBuilt.h). Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Component;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class ShopListMenu;

class ItemListMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ItemListMenu, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, frameElement);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, actionTexture);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, iconTextures);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, statTextures);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, detailTexts);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, tabTextures);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, pageTextures);
    KELTO_FIELD(public, Ref<Array<int32_t>>, statCounts);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, listHolder);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, tabBadges);
    KELTO_FIELD(public, Ref<TouchButton>, actionButton);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, tabButtons);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, pageButtons);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, guiCentres);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Rect>>, guiRects);
    KELTO_FIELD(public, int32_t, statRectBase);
    KELTO_FIELD(public, int32_t, textRectBase);
    KELTO_FIELD(public, int32_t, entryState);
    KELTO_FIELD(public, Ref<ShopListMenu>, shopList);
    KELTO_FIELD(public, Ref<Array<System::String>>, selectedRecord);
    KELTO_FIELD(public, bool, needsRefresh);
    KELTO_FIELD(public, bool, inputLocked);
    // Optional components with a busy switch (AdEventMenu, ListMenuE).
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, partnerMenu);
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, partnerList);
    KELTO_FIELD(public, bool, chargeCurrency);

    // The tabs re-tinted and re-layered after the shop list's selection or
    // category changed.
    KELTO_METHOD(public_virtual, void, RefreshTabs, ());
    // false once the shop list is ready: the panel handles input from then.
    KELTO_METHOD(public_virtual, void, SetInputLocked, (bool locked));
    // The tabs' attention badges from the game state's notices.
    KELTO_METHOD(public_virtual, void, RefreshTabBadges, ());
    // The screen controller's confirm key on the action element: the
    // selected item's action, charged.
    KELTO_METHOD(public_virtual, void, OnActionTapped, ());
    // The tap sound, then tab made the shop list's current category.
    KELTO_METHOD(public_virtual, void, SelectTab, (int32_t tab));
    // Whether keys drive the screen; stored (the panel has no key elements).
    KELTO_METHOD(public_virtual, void, SetKeyNavigationMode, (bool active));
};
} // namespace Game
