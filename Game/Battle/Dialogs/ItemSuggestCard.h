#pragma once
// Game.ItemSuggestCard: one suggested item with its icon, its name (or a
// fixed picture), its price coloured by affordability and a buy button. A
// purchase takes the price, equips the item in its category in place of
// the item equipped there and saves the item states, the balance and the
// file at once, so leaving the scene by any way keeps what was paid for.
//
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class ItemSuggestScreen;
class SoundPlayer;

class ItemSuggestCard : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ItemSuggestCard, KeltoEngine::ScriptBehaviour)

public:
    // The resource folder of the item icons.
    static constexpr const char* kIconFolder = "Items/";

    // True: the name shows; false: the fixed picture.
    KELTO_FIELD(public, bool, namedLook);
    KELTO_FIELD(public, int32_t, category);
    // -1: an empty card.
    KELTO_FIELD(public, int32_t, itemIndex);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, iconImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nameLabel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, priceLabel);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, priceIcon);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, buyTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, boughtMark);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, pictureImage);
    // Picture names by item index, within picturePath.
    KELTO_FIELD(public, Ref<Array<System::String>>, pictureNames);
    KELTO_FIELD(public, Ref<System::String>, picturePath);
    KELTO_FIELD(public, Ref<SoundPlayer>, soundList);
    KELTO_FIELD(public, Ref<TouchButton>, buyButton);
    KELTO_FIELD(public, Ref<Array<System::String>>, itemRecord);
    KELTO_FIELD(public, bool, needsRefresh);
    KELTO_FIELD(public, bool, visible);
    KELTO_FIELD(public, bool, purchased);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<ItemSuggestScreen>, owner);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, PlayEffect, (int32_t effect));
    // Every direct child's GUI text and texture enabled as show; the same
    // value again changes nothing.
    KELTO_METHOD(public_virtual, void, SetVisible, (bool show));
    KELTO_METHOD(public_virtual, void, Refresh, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, OnBuyTapped, ());
    // Effect 1 when the balance falls short.
    KELTO_METHOD(public_virtual, void, TryBuy, ());
    KELTO_METHOD(public_virtual, bool, BuyWithCurrency, ());
};
} // namespace Game
