#pragma once
// Game.ItemSuggestScreen: the scene between two stages that may suggest up
// to two items the player does not own, one of category 0 and one of
// category 1, each drawn among the items whose offer chapter is at least
// the current chapter. The screen that leads here (the offer screen, on
// its way back to the chapter's stage scene) calls PickSuggestions first
// and loads this scene, kSceneName, only when it returns true. Each suggestion
// shows on a card (ItemSuggestCard, filled from the first card on); the
// continue button saves and goes on to the chapter's stage scene, the menu
// button leaves for the menu. The cards send "RefreshCurrency" and
// "RefreshCards" upward after a purchase.
//
// Main thread only.

#include "Game/Battle/Dialogs/ItemSuggestCard.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class SoundPlayer;

class ItemSuggestScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ItemSuggestScreen, KeltoEngine::ScriptBehaviour)

public:
    static constexpr const char* kSceneName = "ItemSuggest";

    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, root);
    // In display order, each with an ItemSuggestCard; at most two.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, cardObjects);
    // Filled by SetupCards; null for card objects left empty.
    KELTO_FIELD(public, Ref<Array<ItemSuggestCard>>, cards);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, continueTexture);
    // May be missing.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, stageLabel);
    KELTO_FIELD(public, Ref<TouchButton>, continueButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, currencyLabel);
    // May be missing: the screen is then silent.
    KELTO_FIELD(public, Ref<SoundPlayer>, soundList);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, menuTexture);
    KELTO_FIELD(public, Ref<TouchButton>, menuButton);
    KELTO_FIELD(public, int32_t, displayedCurrency);
    // While set Update ignores both buttons.
    KELTO_FIELD(public, bool, inputLocked);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // Per slot (category 0, 1) the suggested item, -1 none.
        KELTO_FIELD(public, Ref<Array<int32_t>>, suggestedItems);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Refresh, ());
    KELTO_METHOD(public_virtual, void, PlayEffect, (int32_t effect));
    KELTO_METHOD(public_virtual, void, Show, (bool visible));
    KELTO_METHOD(public_virtual, void, RefreshCards, ());
    KELTO_METHOD(public_virtual, void, SetupCards, ());
    KELTO_METHOD(public_virtual, void, SetInputLocked, (bool locked));
    KELTO_METHOD(public_virtual, void, Update, ());
    // The balance in digits, red when it is 0.
    KELTO_METHOD(public_virtual, void, RefreshCurrency, ());
    // Sections 5 and 4, then the file.
    KELTO_METHOD(public_virtual, void, SaveProgress, ());
    KELTO_METHOD(public_virtual, void, Continue, ());
    KELTO_METHOD(public_virtual, void, OpenMenu, ());

    // New suggestions for both slots; whether there is any.
    KELTO_METHOD(public_static, bool, PickSuggestions, ());
    // A random unowned item of the category whose offer chapter is at least
    // the current chapter, or -1.
    KELTO_METHOD(public_static, int32_t, PickSuggestion, (int32_t category));
};
} // namespace Game
