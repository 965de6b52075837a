// The shop's purchase rules over small item tables: upgrade prices (the
// refill price of category 3 in proportion to the room left), the state
// codes with the maximum tested before the balance, the step capped at the
// maximum, the selected item's upgrade charged at the price before it, and
// a bad number cell leaving the level alone.
#include "Game/Menus/Shop/Tests/ShopListFixture.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"

namespace DialogsTest
{
namespace
{
using Game::GameData;
using Game::ShopListMenu;

class ShopRulesTest : public ShopListFixture
{
};

TEST_F(ShopRulesTest, PricesAndStatesFollowLevelMaximumAndBalance)
{
    const GameData::StaticFields& data = GameData::Statics();
    const struct Case
    {
        int32_t category, level, balance;
        const char *maximum, *packPrice, *step;
        int32_t price, state, levelAfter, stateAfter;
    } cases[] = {
        // Refills: (100 - level) x 250 / 100, truncated.
        {3, 0, 1000, "100", "250", "20", 250, 0, 20, 0},
        {3, 40, 1000, "100", "250", "20", 150, 0, 60, 0},
        {3, 99, 1000, "100", "250", "20", 2, 0, 100, 1},
        {3, 100, 1000, "100", "250", "20", 0, 1, 100, 1},
        {3, 0, 1000, "0", "250", "20", 0, 1, 0, 1}, // a maximum of 0 is no division
        // Flat prices whatever the level.
        {0, 0, 1000, "100", "70", "20", 70, 0, 20, 0},
        {1, 50, 1000, "100", "70", "20", 70, 0, 70, 0},
        {2, 99, 1000, "100", "70", "20", 70, 0, 100, 1},
        // A balance equal to the price passes; one below does not.
        {0, 10, 70, "100", "70", "20", 70, 0, 30, 0},
        {0, 10, 69, "100", "70", "20", 70, 2, 10, 2},
        // The step ends at the maximum; the next call reports it.
        {1, 90, 1000, "100", "70", "25", 70, 0, 100, 1},
        // The maximum is tested first, even when the balance is short.
        {2, 100, 0, "100", "70", "20", 70, 1, 100, 1},
    };
    for (const Case& c : cases)
    {
        UseItems({2, 2, 2, 2}, c.balance);
        SetCell(c.category, 1, data.colMaxAmount, c.maximum);
        SetCell(c.category, 1, data.colPackPrice, c.packPrice);
        SetCell(c.category, 1, data.colPackAmount, c.step);
        Level(c.category, 1) = c.level;
        const std::string what = "category " + std::to_string(c.category) + " level " + std::to_string(c.level) +
                                 " balance " + std::to_string(c.balance);
        EXPECT_EQ(ShopListMenu::GetItemPrice(c.category, 1), c.price) << what;
        EXPECT_EQ(ShopListMenu::GetItemStateSimple(c.category, 1), c.state) << what;
        EXPECT_EQ(ShopListMenu::GetItemStateSimple(c.category, 1), c.state) << what << ": asked again";
        EXPECT_EQ(Level(c.category, 1), c.level) << what << ": the simple state changes nothing";
        EXPECT_EQ(ShopListMenu::GetItemState(c.category, 1), c.state) << what;
        EXPECT_EQ(Level(c.category, 1), c.levelAfter) << what;
        EXPECT_EQ(ShopListMenu::GetItemStateSimple(c.category, 1), c.stateAfter) << what << ": after the step";
        EXPECT_EQ(Balance(), c.balance) << what << ": the rules never pay";
        EXPECT_EQ(Level(c.category, 0), 0) << what << ": the other item stays";
    }
}

TEST_F(ShopRulesTest, BuyingAnUpgradeChargesThePriceBeforeItAndPlaysTheCategorysSound)
{
    const GameData::StaticFields& data = GameData::Statics();
    const struct Case
    {
        int32_t category, level, balance;
        int32_t state, balanceAfter, levelAfter;
        const char* sound;
    } cases[] = {
        // 40 -> 60 at the refill price of 40 (150), not of 60 (100).
        {3, 40, 1000, 0, 850, 60, "sound 5"},
        {0, 40, 1000, 0, 950, 60, "sound 2"},
        {1, 40, 50, 0, 0, 60, "sound 2"},
        {2, 40, 1000, 0, 950, 60, "sound 4"},
        // Refusals: nothing paid, nothing played.
        {2, 40, 49, 2, 49, 40, nullptr},
        {0, 100, 1000, 1, 1000, 100, nullptr},
    };
    for (const Case& c : cases)
    {
        UseItems({3, 3, 3, 3}, c.balance);
        SetCell(c.category, 2, data.colPackPrice, c.category == 3 ? "250" : "50");
        Level(c.category, 2) = c.level;
        MakeShop();
        Idle();
        shop->SelectCategory(c.category);
        shop->SelectRow(2);
        TakeCalls();
        const std::string what = "category " + std::to_string(c.category) + " balance " + std::to_string(c.balance);
        EXPECT_EQ(shop->GetSelectedItemPrice(), c.category == 3 ? (100 - c.level) * 250 / 100 : 50) << what;
        EXPECT_EQ(shop->BuySelectedItem(), c.state) << what;
        EXPECT_EQ(Balance(), c.balanceAfter) << what;
        EXPECT_EQ(Balanced(), std::to_string(c.balanceAfter)) << what << ": the balance shown";
        EXPECT_EQ(Level(c.category, 2), c.levelAfter) << what;
        EXPECT_EQ(TakeCalls(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << what;
        EXPECT_EQ(shop->GetSelectedItemState(), ShopListMenu::GetItemStateSimple(c.category, 2)) << what;
        EXPECT_EQ(shop->GetSelectedItemStat(), 100) << what;
        EXPECT_EQ(shop->GetSelectedOwnedValue(), c.levelAfter) << what;
    }
}

TEST_F(ShopRulesTest, ABadNumberCellRaisesAndLeavesTheLevel)
{
    const GameData::StaticFields& data = GameData::Statics();
    for (int32_t column : {data.colMaxAmount, data.colPackPrice, data.colPackAmount})
    {
        UseItems({1, 1, 1, 1}, 1000);
        Level(3, 0) = 30;
        SetCell(3, 0, column, "many");
        EXPECT_NE(Raised([] { ShopListMenu::GetItemState(3, 0); }).find("System.FormatException"), std::string::npos)
            << "column " << column;
        EXPECT_EQ(Level(3, 0), 30) << "column " << column;
    }
    EXPECT_NE(Raised([] { ShopListMenu::GetItemPrice(0, 1); }).find("System.IndexOutOfRangeException"), std::string::npos);
    // An entry without its level.
    Game::GameState::Statics().itemStates[0][0] = Array<int32_t>::New({0, 1});
    EXPECT_NE(Raised([] { ShopListMenu::GetItemState(0, 0); }).find("System.IndexOutOfRangeException"), std::string::npos);
}
} // namespace
} // namespace DialogsTest
