/*
 * Picks up to two unowned items, shows them on cards and leaves for the next stage or the menu.
 * The picks are kept in a static array, so they can be made before the scene with this screen
 * exists; Start then reads them while filling the cards. Awake must have built the card array by
 * that time. Cards lock the screen's input during a purchase and have it redraw the balance and
 * the cards afterwards. Continuing saves first, then hands the scene change to the fade panel.
 */
#include "Game/Battle/Dialogs/ItemSuggestScreen.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Dialogs/ItemSuggestCard.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Rendering/Material.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;

namespace
{
constexpr int32_t kSuggestionSlots = 2;
constexpr int32_t kNotOwned = 0;
constexpr float kSuggestLeaveDelay = 0.5f;

void LeaveSuggestionsFor(const Ref<System::String>& scene)
{
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(scene, kSuggestLeaveDelay);
}
} // namespace

// Both slots start as no suggestion, so a screen opened without a prior pick shows no card.
void ItemSuggestScreen::cctor() { Statics().suggestedItems = Array<int32_t>::New({-1, -1}); }

void ItemSuggestScreen::ctor() { cardObjects = Array<KeltoEngine::GameObject>::New(kSuggestionSlots); }

void ItemSuggestScreen::Awake()
{
    continueButton = New<TouchButton>(continueTexture);
    menuButton = New<TouchButton>(menuTexture);
    // Sized here and not in the constructor, because the scene data may replace the default array
    // of card objects. Entries stay null until SetupCards fills them.
    cards = Array<ItemSuggestCard>::New(cardObjects->Length());
}

void ItemSuggestScreen::Start() { Refresh(); }

void ItemSuggestScreen::Refresh()
{
    if (stageLabel)
        stageLabel->set_text(GameState::GetCurrentStageLabel());
    RefreshCurrency();
    SetupCards();
}

void ItemSuggestScreen::PlayEffect(int32_t effect)
{
    if (soundList)
        soundList->Play(effect);
}

void ItemSuggestScreen::Show(bool visible)
{
    inputLocked = !visible;
    if (visible)
        Refresh();
    root->SetActiveRecursively(visible);
}

void ItemSuggestScreen::RefreshCards()
{
    for (int32_t i = 0; i < cards->Length(); ++i)
        if (cards[i])
            cards[i]->Refresh();
}

// Packs the suggestions onto the first cards while the slot number still serves as the category.
// With {-1, 7}, slot 0 is skipped, card 0 gets category 1 and item 7, and card object 1 is
// deactivated.
void ItemSuggestScreen::SetupCards()
{
    Ref<Array<int32_t>> suggested = Statics().suggestedItems;
    int32_t next = 0;
    for (int32_t slot = 0; slot < cardObjects->Length(); ++slot)
    {
        if (suggested[slot] == -1)
            continue;
        // The next card index cannot pass the slot index, since it grows by at most one per slot,
        // so it stays within both card arrays.
        cards[next] = cardObjects[next]->GetComponent<ItemSuggestCard>();
        cards[next]->category = slot;
        cards[next]->itemIndex = suggested[slot];
        cards[next]->namedLook = true;
        // Called directly once the fields are set, so the card has its record and price without
        // waiting for its own Update.
        cards[next]->Refresh();
        ++next;
    }
    for (int32_t i = next; i < cardObjects->Length(); ++i)
        cardObjects[i]->SetActive(false);
}

void ItemSuggestScreen::SetInputLocked(bool locked) { inputLocked = locked; }

void ItemSuggestScreen::Update()
{
    if (inputLocked)
        return;
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (GuiUtil::IsButtonHeld(continueButton, palette.tint0, palette.tint3))
    {
        // A held continue button keeps the menu button out of this frame.
        if (GuiUtil::IsButtonTapped(continueButton, palette.tint3, palette.tint1))
            Continue();
        return;
    }
    if (GuiUtil::IsButtonHeld(menuButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(menuButton, palette.tint3, palette.tint1))
        OpenMenu();
}

void ItemSuggestScreen::RefreshCurrency()
{
    displayedCurrency = GameState::GetCurrency();
    currencyLabel->set_text(""_s + displayedCurrency);
    currencyLabel->get_material()->set_color(displayedCurrency == 0 ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1));
}

void ItemSuggestScreen::SaveProgress()
{
    GameState::SyncSection(5, true);
    GameState::SyncSection(4, true);
    GameState::FlushSaveStore();
}

void ItemSuggestScreen::Continue()
{
    // Locked before saving and leaving, so Update ignores further taps on either button while the
    // fade runs.
    inputLocked = true;
    PlayEffect(0);
    SaveProgress();
    const GameState::StaticFields& s = GameState::Statics();
    // The current mode selects both the list of scene names and the chapter used as the index into
    // it.
    LeaveSuggestionsFor(s.sceneNamesByMode[s.currentMode][s.chapterByMode[s.currentMode]]);
}

void ItemSuggestScreen::OpenMenu()
{
    PlayEffect(0);
    GameState::Statics().offerEntrySelector = 1;
    LeaveSuggestionsFor(System::String::New(kTitleSceneName));
}

bool ItemSuggestScreen::PickSuggestions()
{
    // Both categories are drawn before the result is tested, so a new pick replaces both old
    // values even when one category has nothing to offer.
    Statics().suggestedItems = Array<int32_t>::New({PickSuggestion(0), PickSuggestion(1)});
    return Statics().suggestedItems[0] != -1 || Statics().suggestedItems[1] != -1;
}

int32_t ItemSuggestScreen::PickSuggestion(int32_t category)
{
    const GameState::StaticFields& s = GameState::Statics();
    const GameData::StaticFields& data = GameData::Statics();
    const bool debug = Debug::get_isDebugBuild();
    if (debug)
        Debug::Log("ItemSuggestScreen: category "_s + category);
    const int32_t chapter = s.chapterByMode[s.currentMode];
    Ref<Array<Array<int32_t>>> states = s.itemStates[category];
    int32_t count = 0;
    // Sized for the case where every item qualifies; only the first count entries hold candidates.
    Ref<Array<int32_t>> found = Array<int32_t>::New(states->Length());
    for (int32_t item = 0; item < states->Length(); ++item)
    {
        if (states[item][1] != kNotOwned)
            continue;
        // Keeps items whose tier is the current chapter or later: in chapter 3, tier 2 is passed
        // over while 3 and 4 remain.
        if (System::Int32::Parse(data.itemRecords[category][item][data.colOfferTier]) < chapter)
            continue;
        found[count++] = item;
        if (debug)
            Debug::Log("ItemSuggestScreen: candidate "_s + item);
    }
    if (count == 0)
    {
        if (debug)
            Debug::Log("ItemSuggestScreen: nothing to suggest"_s);
        return -1;
    }
    // Copied to the exact length before shuffling. The unused tail of the larger array holds
    // zeros, and one of those shuffled to the front would be taken for item 0.
    Ref<Array<int32_t>> candidates = Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
        candidates[i] = found[i];
    // The first element of the shuffled list is the draw; the empty case has returned above, so it
    // exists.
    const int32_t chosen = GuiUtil::ShuffleInts(candidates)[0];
    if (debug)
        Debug::Log("ItemSuggestScreen: suggested "_s + chosen);
    return chosen;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ItemSuggestScreen, "Assembly-CSharp", "Game", "ItemSuggestScreen") {}
