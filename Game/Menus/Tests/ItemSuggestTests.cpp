// The item suggestion screen and its cards built in code over the select
// screen's fixture: which items are suggested, how the cards fill, the
// balance label, the buttons, and purchases that reach the save file at
// once.
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Game/Battle/Dialogs/ItemSuggestCard.h"
#include "Game/Battle/Dialogs/ItemSuggestScreen.h"
#include "Game/Data/GameData.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"

#include "Platform/Aotrun/Handle.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Aotrun;
using Game::GameData;
using Game::ItemSuggestCard;
using Game::ItemSuggestScreen;
using KeltoEngine::Color;
using KeltoEngine::Rect;

namespace ItemSuggestTesting
{
// One list serves every recording card, so the effects of both cards land in it in the order they
// were played. It is static and outlives a test, so SetUp has to empty it.
std::vector<int32_t> s_Effects;
} // namespace ItemSuggestTesting

namespace SelectScreen
{
// Records the card's sound effects.
class RecordingCard : public Game::ItemSuggestCard
{
    KELTO_MANAGED_CLASS(RecordingCard, Game::ItemSuggestCard)

public:
    // The base is not called, so the number is only stored. The purchase test expects a 3 here and
    // the refusal test a 1.
    void PlayEffect(int32_t effect) override { ItemSuggestTesting::s_Effects.push_back(effect); }
};
} // namespace SelectScreen

// Tests here write to game-wide statics. Changes to the item records go through Offer, which
// queues an undo for TearDown, while holdings and the mode are set afresh by SetUp.
class ItemSuggestTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override
    {
        SelectScreenTest::SetUp();
        ItemSuggestTesting::s_Effects.clear();
        S().currentMode = 0;
        // With mode 0 this makes 3 the current chapter: an offer chapter of "3" or "9" qualifies
        // in the tests below, "2" does not.
        S().chapterByMode[0] = 3;
        // Every item of categories 0 and 1 held, unless a test offers one.
        for (int32_t category = 0; category < 2; ++category)
            for (auto state : *S().itemStates[category])
                state[1] = 1;
    }
    void TearDown() override
    {
        // Undone newest first. If one test offers the same item twice, the second undo step holds
        // the first test value, so only this order ends with the original string in the cell.
        for (auto restore = m_Restores.rbegin(); restore != m_Restores.rend(); ++restore)
            (*restore)();
        // The picks sit in a static of the screen, so its static constructor is run again;
        // otherwise one test's suggestions could show up in the next test's screen.
        ItemSuggestScreen::cctor();
        SelectScreenTest::TearDown();
    }
    // An unheld item whose offer chapter is tier.
    void Offer(int32_t category, int32_t item, const char* tier, int32_t holding = 0)
    {
        // The chapter is stored as text in the item's record row, at a column index that is itself
        // looked up, so the helper takes a string and not a number.
        Ref<System::String>& cell = GameData::Statics().itemRecords[category][item][GameData::Statics().colOfferTier];
        // The old string has to be held until TearDown, as the cell stops referring to it below.
        // The shared pointer keeps the lambda copyable, which std::function requires.
        auto before = std::make_shared<Handle<System::String>>(cell.Get());
        // The cell is captured by reference, so the record tables must not be replaced before
        // TearDown runs.
        m_Restores.push_back([&cell, before] { cell = before->Get(); });
        cell = System::String::New(tier);
        // Slot 1 of an item's state is 0 for unheld, 1 for held and 2 for equipped. This
        // overwrites the 1 that SetUp put there and is not queued for undoing, because SetUp
        // writes the slot again for the next test.
        S().itemStates[category][item][1] = holding;
    }
    Ref<KeltoEngine::GUIText> Label(const char* name, const Ref<KeltoEngine::GameObject>& parent)
    {
        Ref<KeltoEngine::GUIText> text = MakeText(name);
        text->set_font(Wrap<KeltoEngine::Font>(NewLayoutTestFont()));
        // Each label gets a material of its own. The red and white checks read the colour from the
        // material, so a shared one would let one label's colour show up on another.
        text->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial(name)));
        text->get_transform()->set_parent(parent->get_transform());
        return text;
    }
    // The screen with two cards under its object, started.
    Ref<ItemSuggestScreen> MakeScreen()
    {
        Ref<KeltoEngine::GameObject> object = New<KeltoEngine::GameObject>("Suggestions"_s);
        // The object stays inactive until every field is set, so that the screen and its cards
        // start with their references in place.
        object->SetActive(false);
        Ref<ItemSuggestScreen> screen = object->AddComponent<ItemSuggestScreen>();
        screen->root = object;
        // Covers x 800 to 1000 and y 40 to 120, so a tap at (850, 60) lands on it. The menu button
        // covers x 100 to 300 at the same height, so the two do not overlap unless a test moves
        // one.
        screen->continueTexture = ChildTexture(object, "Continue", Rect(800, 40, 200, 80));
        screen->menuTexture = ChildTexture(object, "Menu", Rect(100, 40, 200, 80));
        screen->currencyLabel = Label("Balance", object);
        screen->stageLabel = Label("Stage", object);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<KeltoEngine::GameObject> card = New<KeltoEngine::GameObject>("Card"_s);
            card->get_transform()->set_parent(object->get_transform());
            Ref<ItemSuggestCard> c = card->AddComponent<SelectScreen::RecordingCard>();
            // The first card starts at x 200 and the second at 600. The widest part is 160, so the
            // cards cover 200 to 360 and 600 to 760 and a tap can hit only one of them.
            const float x = 200 + 400 * float(i);
            c->iconImage = ChildTexture(card, "Icon", Rect(x, 300, 100, 100));
            c->nameLabel = Label("Name", card);
            c->priceLabel = Label("Price", card);
            c->priceIcon = ChildTexture(card, "Price Icon", Rect(x, 250, 30, 30));
            c->buyTexture = ChildTexture(card, "Buy", Rect(x, 180, 160, 60));
            // Same rectangle as the buy button, because the mark takes its place once the item is
            // bought.
            c->boughtMark = ChildTexture(card, "Bought", Rect(x, 180, 160, 60));
            c->pictureImage = ChildTexture(card, "Picture", Rect(x, 300, 100, 100));
            c->owner = screen;
            // Only the objects are handed over. The cards array that the tests read is filled by
            // the screen itself, and an entry stays null for a card it does not use.
            screen->cardObjects[i] = card;
        }
        object->SetActive(true);
        Frame();
        return screen;
    }
    void Tap(const Ref<KeltoEngine::GameObject>& updated, float x, float y)
    {
        // The finger goes down in one frame and up at the same point in the next, and both frames
        // are run for the given object. A test has to pass the object whose script should see the
        // touch, the screen or one card.
        TouchFrame({{0, kBegan, x, y}});
        SceneBehavioursTest::Frame(kFrame, {updated});
        TouchFrame({{0, kEnded, x, y}});
        SceneBehavioursTest::Frame(kFrame, {updated});
    }
    static std::string Text(const Ref<KeltoEngine::GUIText>& label) { return label->get_text()->ToUtf8(); }
    static Color ColorOf(const Ref<KeltoEngine::GUIText>& label) { return label->get_material()->get_color(); }

private:
    std::vector<std::function<void()>> m_Restores;
};

TEST_F(ItemSuggestTest, OnlyUnheldItemsOfferedFromTheCurrentChapterOnAreSuggested)
{
    // SetUp marked all items of both categories as held, so neither has a candidate: the result is
    // false and both slots hold -1.
    EXPECT_FALSE(ItemSuggestScreen::PickSuggestions()) << "everything is held";
    EXPECT_EQ(Values(ItemSuggestScreen::Statics().suggestedItems), (std::vector<int32_t>{-1, -1}));

    Offer(0, 4, "3");    // the current chapter: offered
    Offer(0, 5, "2");    // an earlier chapter: not
    Offer(0, 6, "5", 1); // owned
    Offer(0, 7, "5", 2); // equipped
    // The pick is a draw, so one right answer proves little. Item 4 is the only candidate among 4
    // to 7, and twenty draws give a wrongly admitted one many chances to appear.
    for (int32_t draw = 0; draw < 20; ++draw)
        EXPECT_EQ(ItemSuggestScreen::PickSuggestion(0), 4);
    EXPECT_EQ(ItemSuggestScreen::PickSuggestion(1), -1);
    Offer(0, 8, "9");
    std::vector<int32_t> seen(20);
    // The result is used as an index, which works because category 0 now has candidates and so
    // never yields -1.
    for (int32_t draw = 0; draw < 40; ++draw)
        ++seen[size_t(ItemSuggestScreen::PickSuggestion(0))];
    // If both items are equally likely, the chance that 40 draws miss one of them is about 2 in
    // 2^40, so this does not fail by bad luck.
    EXPECT_GT(seen[4], 0);
    EXPECT_GT(seen[8], 0);
    // The sum leaves no draw for any other item.
    EXPECT_EQ(seen[4] + seen[8], 40);
}

TEST_F(ItemSuggestTest, ALoneCategoryOneSuggestionTakesTheFirstCardAndTheOtherHides)
{
    // Category 0 offers nothing, so its pick is -1 while category 1 picks item 2. The screen must
    // close that gap and not leave the first card empty.
    Offer(1, 2, "3");
    ASSERT_TRUE(ItemSuggestScreen::PickSuggestions());
    Ref<ItemSuggestScreen> screen = MakeScreen();
    Ref<ItemSuggestCard> first = screen->cards[0];
    ASSERT_TRUE(first);
    EXPECT_EQ(first->category, 1);
    EXPECT_EQ(first->itemIndex, 2);
    EXPECT_EQ(Text(first->nameLabel), GameData::Statics().itemRecords[1][2][GameData::Statics().colName]->ToUtf8());
    EXPECT_FALSE(screen->cards[1]);
    EXPECT_FALSE(screen->cardObjects[1]->get_activeSelf());
    EXPECT_EQ(Text(screen->stageLabel), Game::GameState::GetCurrentStageLabel()->ToUtf8());
}

TEST_F(ItemSuggestTest, AZeroBalanceShowsRedAndAHeldContinueKeepsTheMenuButtonOut)
{
    S().profile->currency = 0;
    Ref<ItemSuggestScreen> screen = MakeScreen();
    EXPECT_EQ(Text(screen->currencyLabel), "0");
    EXPECT_EQ(ColorOf(screen->currencyLabel), Color(1, 0, 0, 1));
    S().profile->currency = 250;
    // The balance was written straight into the profile, past the screen, so the label has to be
    // refreshed by hand.
    screen->RefreshCurrency();
    EXPECT_EQ(Text(screen->currencyLabel), "250");
    EXPECT_EQ(ColorOf(screen->currencyLabel), Color(1, 1, 1, 1));

    // The menu button is moved onto the continue button, so the next tap lands on both and shows
    // which one wins.
    screen->menuTexture->set_pixelInset(screen->continueTexture->get_pixelInset());
    Tap(screen->get_gameObject(), 850, 60);
    EXPECT_EQ(Scenes(), std::vector<std::string>{S().sceneNamesByMode[0][3]->ToUtf8() + "@0.5"});
    EXPECT_EQ(S().offerEntrySelector, 0) << "the menu button did not act";
    // Continuing locks the input, while leaving by the menu button below does not.
    EXPECT_TRUE(screen->inputLocked);

    Ref<ItemSuggestScreen> again = MakeScreen();
    // The records are cleared after the second screen is built, so the list below holds only what
    // the menu tap asked for.
    ForgetRecords();
    Tap(again->get_gameObject(), 150, 60);
    EXPECT_EQ(Scenes(), std::vector<std::string>{"Title@0.5"});
    EXPECT_EQ(S().offerEntrySelector, 1);
    EXPECT_FALSE(again->inputLocked);
}

// A balance equal to the price buys the item and leaves 0; the item is
// equipped in place of its category's item, and all of it is on file even
// when the player leaves by the menu button.
TEST_F(ItemSuggestTest, APurchaseEquipsTheItemAndReachesTheFileAtOnce)
{
    Offer(0, 4, "3");
    ASSERT_TRUE(ItemSuggestScreen::PickSuggestions());
    const int32_t price = Game::ShopListMenu::GetItemStat(0, 4);
    // The boundary case: with a balance of exactly the price the label must stay white and the
    // purchase must go through.
    S().profile->currency = price;
    S().profile->equippedItems[0] = 1;
    // An equipped item is noted in two places, its index in the profile and a 2 in its own state.
    // Both are set here because the purchase has to change both.
    S().itemStates[0][1][1] = 2;
    Ref<ItemSuggestScreen> screen = MakeScreen();
    Ref<ItemSuggestCard> card = screen->cards[0];
    EXPECT_EQ(Text(card->priceLabel), std::to_string(price));
    EXPECT_EQ(ColorOf(card->priceLabel), Color(1, 1, 1, 1));
    const Rect buy = card->buyTexture->get_pixelInset();
    Tap(card->get_gameObject(), buy.get_x() + 10, buy.get_y() + 10);
    EXPECT_EQ(S().profile->currency, 0);
    EXPECT_EQ(ItemSuggestTesting::s_Effects, std::vector<int32_t>{3});
    EXPECT_EQ(S().itemStates[0][4][1], 2);
    EXPECT_EQ(S().itemStates[0][1][1], 1) << "the item equipped before";
    EXPECT_EQ(S().profile->equippedItems[0], 4);
    EXPECT_EQ(Text(screen->currencyLabel), "0") << "the screen heard the card";
    EXPECT_FALSE(screen->inputLocked);
    // The button and its mark are checked after one more frame of the card, not straight after the
    // tap.
    SceneBehavioursTest::Frame(kFrame, {card->get_gameObject()});
    EXPECT_FALSE(card->buyTexture->get_enabled());
    EXPECT_TRUE(card->boughtMark->get_enabled());

    screen->OpenMenu();
    // Read before the restart, so that it can be compared with what comes back from the file.
    const int32_t amount = S().itemStates[0][4][2];
    Restart();
    Game::GameState::SyncSection(5, false);
    Game::GameState::SyncSection(4, false);
    EXPECT_EQ(S().itemStates[0][4][1], 2);
    EXPECT_EQ(S().itemStates[0][4][2], amount);
    EXPECT_EQ(S().itemStates[0][1][1], 1);
    EXPECT_EQ(S().profile->currency, 0);
    EXPECT_EQ(S().profile->equippedItems[0], 4);
}

TEST_F(ItemSuggestTest, OneShortShowsRedAndOnlyPlaysTheRefusal)
{
    Offer(1, 2, "3");
    ASSERT_TRUE(ItemSuggestScreen::PickSuggestions());
    const int32_t price = Game::ShopListMenu::GetItemStat(1, 2);
    // One below the price, the largest balance that must still be refused.
    S().profile->currency = price - 1;
    S().profile->equippedItems[1] = -1;
    Ref<ItemSuggestScreen> screen = MakeScreen();
    Ref<ItemSuggestCard> card = screen->cards[0];
    EXPECT_EQ(ColorOf(card->priceLabel), Color(1, 0, 0, 1));
    EXPECT_TRUE(card->BuyWithCurrency() == false);
    card->TryBuy();
    // Both calls above were refused, yet the list holds a single 1, so the refusal is sounded once
    // and not by each of them.
    EXPECT_EQ(ItemSuggestTesting::s_Effects, std::vector<int32_t>{1});
    EXPECT_EQ(S().profile->currency, price - 1);
    EXPECT_EQ(S().itemStates[1][2][1], 0);

    // With nothing equipped in the category only the new item changes.
    S().profile->currency = price;
    // The same card is asked again without being rebuilt: the refusal must not have left it
    // unusable.
    card->TryBuy();
    EXPECT_EQ(S().itemStates[1][2][1], 2);
    EXPECT_EQ(S().profile->equippedItems[1], 2);
    // With -1 as the equipped index there is no old item to put back to held. The others keep the
    // 1 from SetUp, so a write to a wrong item would show here if it left another value.
    for (int32_t item = 0; item < S().itemStates[1]->Length(); ++item)
        if (item != 2)
        {
            EXPECT_EQ(S().itemStates[1][item][1], 1) << item;
        }

    // The label is switched off by hand as a probe. If the call applied visibility again, it would
    // switch the label back on.
    card->nameLabel->set_enabled(false);
    card->SetVisible(true);
    EXPECT_FALSE(card->nameLabel->get_enabled()) << "already visible: nothing touched";
}

KELTO_REGISTER_CLASS(SelectScreen::RecordingCard, "Assembly-CSharp", "Game.Tests", "RecordingCard") {}
