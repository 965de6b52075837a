#pragma once
// Game.ShopItemButton: one entry of the upgrade panel (GameGlobals): the
// icon, name, level, limit and price of an equipped item, bought one step
// at a time by a tap with the game's currency. Also the game's plain
// balance change, ChangeCurrency. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIText;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class GameGlobals;
class PlayerController;
class TouchButton;

class ShopItemButton : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ShopItemButton, KeltoEngine::ScriptBehaviour)

public:
    // Item category 0-3 (the equipment slot); set by the panel.
    KELTO_FIELD(public, int32_t, category);
    // -1 marks an empty entry.
    KELTO_FIELD(public, int32_t, itemIndex);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, iconTexture);
    // Shown in language 0; nameImage in every other language.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nameText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, detailText);
    // Separator and limit, drawn right of the level.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, limitText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, levelText);
    // The price, or the maxed text.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, priceText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, buttonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, nameImage);
    // The name picture's resource path per category.
    KELTO_FIELD(public, Ref<Array<System::String>>, nameImagePaths);
    KELTO_FIELD(public, Ref<TouchButton>, button);
    // The item's record, kept by Refresh.
    KELTO_FIELD(public, Ref<Array<System::String>>, record);
    // Redraw at the next frame.
    KELTO_FIELD(public, bool, dirty);
    // Whether the children's elements are enabled.
    KELTO_FIELD(public, bool, shown);
    KELTO_FIELD(public, Ref<PlayerController>, player);
    KELTO_FIELD(public, Ref<GameGlobals>, shopScreen);
    // A purchase is under way: input and redraw wait.
    KELTO_FIELD(public, bool, busy);

    // The texts the entry shows and the resources it loads.
    static constexpr const char* kIconPrefix = "Textures/Items/";
    static constexpr const char* kSeparator = "/";
    static constexpr const char* kMaxed = "MAX";
    static constexpr const char* kMaxedSuffix = " /MAX";
    static constexpr const char* kShopScreenComponent = "GameGlobals";

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    // 2 bought (categories 0, 1), 4 (category 2), 5 (category 3), 3 refused.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    // Enables or disables the GUIText and GUITexture of each direct child.
    KELTO_METHOD(public_virtual, void, SetShown, (bool on));
    // Draws the entry from the item tables; an empty entry hides itself.
    KELTO_METHOD(public_virtual, void, Refresh, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, SetBusy, (bool on));
    KELTO_METHOD(public_virtual, void, OnTapped, ());
    // One step of the item at the price before the step; refused (sound 3,
    // nothing changed) at the limit, then when the balance is short.
    KELTO_METHOD(public_virtual, void, Buy, ());
    KELTO_METHOD(public_virtual, bool, IsUnaffordable, ());
    KELTO_METHOD(public_virtual, bool, IsMaxed, ());
    // Adds amount (negative to pay) to the profile's balance, saturating at
    // the int32 limits; a negative balance stays possible. No log, no save.
    KELTO_METHOD(public_static, void, ChangeCurrency, (int32_t amount));
};
} // namespace Game
