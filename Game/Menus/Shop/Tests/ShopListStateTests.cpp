// The shop list's item states: buying (paid or granted) and equipping the
// selected item with the tints, marks, sounds, profile and balance they
// change, a refused purchase, setting a state without side effects, the
// attention mark until the row has been selected, and the balance text.
#include "Game/Menus/Shop/Tests/ShopListFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Rendering/Material.h"

namespace DialogsTest
{
namespace
{
using Game::GuiPalette;
using KeltoEngine::Color;

// The tests read a state change in three places: the save entries (OwnState, Notice, Level,
// Equipped), the row's child objects and the recorded calls. TakeCalls empties the record, so it
// runs just before the action under test.
class ShopListStateTest : public ShopListFixture
{
protected:
    // Category 0: row 0 equipped, row 1 owned, rows 2 and 3 not owned
    // (prices 100 and 500); category 3 row 1 not owned (price 50).
    void MakeStockedShop(int32_t balance)
    {
        // Row 2 keeps the default price of 100; just the two price cells below are overridden.
        UseItems({4, 2, 2, 2}, balance);
        OwnState(0, 0) = 2;
        OwnState(0, 1) = 1;
        SetCell(0, 3, Game::GameData::Statics().colPrice, "500");
        SetCell(3, 1, Game::GameData::Statics().colPrice, "50");
        // The equipped row is held twice, as state 2 in its own entry and as an index in the
        // profile, so both are set to agree.
        Equipped()[0] = 0;
        MakeShop();
        Idle(); // the first frame's selection
        TakeCalls();
    }
    Color Tint(int32_t c, int32_t r) const { return Child(c, r, "Icon")->get_color(); }
    bool MarkShown(int32_t c, int32_t r) const { return Child(c, r, "Mark")->get_enabled(); }
};

TEST_F(ShopListStateTest, BuyingAndEquippingChangeTheRowsTheProfileAndTheBalance)
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    const Color red(1, 0, 0, 1), white(1, 1, 1, 1);
    const struct Case
    {
        const char* what;
        // state is the value asked for, not the one expected: a purchase asks for 1 and still ends
        // at 2, because a bought item is equipped at once.
        int32_t category, row, state;
        bool pay;
        int32_t balance;
        bool result;
        int32_t balanceAfter, equippedAfter;
        std::vector<std::string> calls;
    } cases[] = {
        {"buy with exactly the price", 0, 2, 1, true, 100, true, 0, 2,
         {"sound 4", "detail", "badges"}},
        {"buy one short", 0, 2, 1, true, 99, false, 99, 0, {}},
        {"grant without paying", 0, 2, 1, false, 0, true, 0, 2, {"sound 4", "detail", "badges"}},
        {"buy in category 3", 3, 1, 1, true, 80, true, 30, 1, {"sound 5", "detail", "badges"}},
        {"equip an owned item", 0, 1, 2, true, 40, true, 40, 1, {"sound 5"}},
    };
    for (const Case& c : cases)
    {
        MakeStockedShop(c.balance);
        shop->SelectCategory(c.category);
        shop->SelectRow(c.row);
        TakeCalls();
        // The setup equips a row in category 0 alone, so the purchase in category 3 has no old
        // item to step down.
        const int32_t before = c.category == 0 ? 0 : -1;
        EXPECT_EQ(shop->SetSelectedOwnState(c.state, c.pay), c.result) << c.what;
        // The refresh of every mark ends with the tabs' badges.
        std::vector<std::string> calls = TakeCalls();
        // This drops every "tabs" entry, so the comparison fixes the order of the other calls but
        // not how often the tabs were refreshed.
        std::erase(calls, "tabs");
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(Balance(), c.balanceAfter) << c.what;
        EXPECT_EQ(Balanced(), std::to_string(c.balanceAfter)) << c.what;
        // Red means an empty balance, not one too small for the item: the refused case keeps 99
        // against a price of 100 and stays white.
        EXPECT_EQ(shop->currencyText->get_material()->get_color(), c.balanceAfter == 0 ? red : white) << c.what;
        EXPECT_EQ(Equipped()[c.category], c.equippedAfter) << c.what << ": the profile names the equipped row";
        // A refusal must leave the row not owned and in its old tint; the checks after this block
        // hold for successful changes only.
        if (!c.result)
        {
            EXPECT_EQ(OwnState(c.category, c.row), 0) << c.what;
            EXPECT_EQ(Tint(c.category, c.row), palette.tint5) << c.what;
            continue;
        }
        EXPECT_EQ(OwnState(c.category, c.row), 2) << c.what;
        EXPECT_EQ(Tint(c.category, c.row), palette.tint3) << c.what;
        EXPECT_EQ(Child(c.category, c.row, "Frame")->get_color(), palette.tint3) << c.what << ": every texture";
        EXPECT_TRUE(MarkShown(c.category, c.row)) << c.what;
        EXPECT_EQ(MarkIndex(c.category, c.row), 3) << c.what;
        // Level and Notice are checked for purchases only; the equip case makes no claim about
        // them.
        if (c.state == 1)
        {
            EXPECT_EQ(Level(c.category, c.row), 7) << c.what << ": the level after buying";
            EXPECT_EQ(Notice(c.category, c.row), 2) << c.what;
        }
        // One row per category is equipped, so the old one drops from 2 to 1 and loses its mark.
        if (before != -1)
        {
            EXPECT_EQ(OwnState(0, before), 1) << c.what << ": the old item is owned";
            EXPECT_EQ(Tint(0, before), palette.tint0) << c.what;
            EXPECT_FALSE(MarkShown(0, before)) << c.what;
        }
    }
}

// Row 1 starts owned. State 0 writes the entry and the tint and succeeds, but the mark, profile,
// balance and recorded calls stay as they were.
TEST_F(ShopListStateTest, SettingANotOwnedStateOnlyRetintsTheRow)
{
    MakeStockedShop(40);
    shop->SelectRow(1);
    const bool markShown = MarkShown(0, 1);
    const int32_t mark = MarkIndex(0, 1);
    TakeCalls();
    EXPECT_TRUE(shop->SetSelectedOwnState(0, false));
    EXPECT_EQ(OwnState(0, 1), 0);
    EXPECT_EQ(Tint(0, 1), GuiPalette::Statics().tint5);
    EXPECT_EQ(MarkShown(0, 1), markShown);
    EXPECT_EQ(MarkIndex(0, 1), mark);
    EXPECT_EQ(Equipped()[0], 0);
    EXPECT_EQ(Balance(), 40);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
}

// Row 3 costs 500, so 1000 covers it and 0 does not. While its notice is 1 the mark index is 1 for
// both balances; selecting the row turns the notice to 2, and the mark then depends on the
// balance.
TEST_F(ShopListStateTest, AnAttentionMarkStaysUntilTheRowHasBeenSelected)
{
    for (int32_t balance : {1000, 0})
    {
        MakeStockedShop(balance);
        Notice(0, 3) = 1;
        // The notice was written straight into the save entry, so the rows have to be refreshed
        // before the mark can follow it.
        shop->RefreshMarks();
        EXPECT_EQ(MarkIndex(0, 3), 1) << "balance " << balance;
        shop->SelectRow(2);
        EXPECT_EQ(MarkIndex(0, 3), 1) << "balance " << balance << ": another row selected";
        shop->SelectRow(3);
        EXPECT_EQ(Notice(0, 3), 2) << "balance " << balance;
        EXPECT_EQ(MarkIndex(0, 3), balance >= 500 ? 2 : 0) << "balance " << balance;
        // Index 0 is still a visible mark, so an unaffordable row is not left bare.
        EXPECT_TRUE(MarkShown(0, 3)) << "balance " << balance;
    }
}

TEST_F(ShopListStateTest, AZeroBalanceChangeOnlyRefreshesTheText)
{
    const Color red(1, 0, 0, 1), white(1, 1, 1, 1);
    MakeStockedShop(0);
    EXPECT_EQ(shop->currencyText->get_material()->get_color(), red);
    Balance() = 5; // raised elsewhere, say by a video reward
    // A change of 0 adds nothing but rereads the balance, so the text moves from "0" to "5" and
    // the colour from red to white.
    shop->ChangeCurrency(0);
    EXPECT_EQ(Balance(), 5);
    EXPECT_EQ(Balanced(), "5");
    EXPECT_EQ(shop->currencyText->get_material()->get_color(), white);
    shop->RefreshCurrency();
    EXPECT_EQ(Balanced(), "5");
    EXPECT_EQ(OwnState(0, 0), 2);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
}
} // namespace
} // namespace DialogsTest
