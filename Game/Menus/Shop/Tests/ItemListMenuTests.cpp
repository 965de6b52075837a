// The shop's item panel over the real shop list: the details by the entry's
// state, the price colour by the balance, each tab's third line, labels and
// pips, the tilted drawing at the first repaint, the touches (a held action
// keeping tabs and arrows out), a purchase and a refusal with the busy
// round trip, the badges, and nothing while locked or loading.
#include "Game/Menus/Shop/Tests/ItemPanelFixture.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace DialogsTest
{
namespace
{
using Game::GameData;
using Game::ItemListMenu;
using KeltoEngine::Color;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

// Matches whole strings and ignores position and repetition, so tests that care about order
// compare the full call list instead.
bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Each test starts from the panel MakePanel has built and started, with the recorded calls and
// draws already emptied. Unless a test selects otherwise, it works on category 0, row 0, whose
// price is 100 against a balance of 1000.
class ItemListMenuTest : public ItemPanelFixture
{
protected:
    void SetUp() override
    {
        ItemPanelFixture::SetUp();
        MakePanel();
    }
    void TearDown() override
    {
        // The loading flag is static and would outlive the test, leaving later panels silent, so
        // it is cleared even when an assertion ended the test early.
        Game::GameState::Statics().sceneLoading = false;
        ItemPanelFixture::TearDown();
    }
    std::string Text(int32_t l) const { return TextOf(panel->detailTexts[l]); }
    // Reads the text's material rather than a recorded draw, so a refresh is enough and no repaint
    // is needed. MakeFontText gives every text its own material, which keeps this colour apart
    // from the other lines.
    Color PriceColour() const { return panel->detailTexts[1]->get_material()->get_color(); }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> names;
        // Slots 3 to 6 of statTextures hold the row labels; slots 0 to 2 hold the pip textures and
        // are left out here.
        for (int32_t k = 3; k < 7; ++k)
            names.push_back(TextureName(panel->statTextures[k]));
        return names;
    }
    std::vector<int32_t> Pips() const { return {panel->statCounts[0], panel->statCounts[1], panel->statCounts[2]}; }
};

TEST_F(ItemListMenuTest, TheDetailsFollowTheEntrysState)
{
    // A marker texture that the panel never loads. Finding it on the button afterwards proves that
    // the refresh left the texture alone.
    Ref<KeltoEngine::Texture2D> earlier = New<KeltoEngine::Texture2D>(2, 2);
    earlier->set_name("earlier"_s);
    // Shop own states: 0 not owned (buy), 1 owned (equip), 2 equipped (done).
    const struct
    {
        int32_t state;
        // In states 0 to 2 this is the opposite of the expected visibility, so the refresh has to
        // change it. State 3 runs with both values to show that neither is touched.
        bool shownBefore;
        const char* price;
        const char* action;
        bool shown;
    } cases[] = {
        {0, false, "$ 100", "ShopActionBuy", true},
        {1, false, "", "ShopActionEquip", true},
        {2, true, "", "earlier", false},
        {3, true, "", "earlier", true}, // outside 0-2: the button as it was
        {3, false, "", "earlier", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        OwnState(0, 0) = c.state;
        // The same panel serves all cases, so the button's texture and visibility are both set
        // again before each refresh.
        panel->actionTexture->set_texture(earlier);
        panel->actionTexture->set_enabled(c.shownBefore);
        panel->RefreshDetails();
        EXPECT_EQ(panel->entryState, c.state);
        EXPECT_EQ(Text(0), "Item 0_0");
        EXPECT_EQ(Text(1), c.price);
        EXPECT_EQ(TextureName(panel->actionTexture), c.action);
        EXPECT_EQ(panel->actionTexture->get_enabled(), c.shown);
        EXPECT_EQ(TextureName(panel->iconTextures[0]), "detail0_0");
        EXPECT_FALSE(panel->needsRefresh);
    }
}

TEST_F(ItemListMenuTest, ThePriceIsRedOnlyWhileTheBalanceIsBelowIt)
{
    // The price is 100, so the balances 100 and 99 sit on either side of the limit: an exact match
    // still counts as enough and stays white.
    const struct
    {
        int32_t state, balance;
        Color colour;
    } cases[] = {
        {0, 100, Color(1, 1, 1, 1)},
        {0, 99, Color(1, 0, 0, 1)},
        {1, 99, Color(1, 0, 0, 1)}, // an empty price line is still coloured
        {2, 100, Color(1, 1, 1, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.balance));
        OwnState(0, 0) = c.state;
        // Balance() gives access to the stored value itself, so the assignment is what the refresh
        // then compares with the price.
        Balance() = c.balance;
        panel->RefreshDetails();
        EXPECT_EQ(PriceColour(), c.colour);
    }
}

TEST_F(ItemListMenuTest, EachTabHasItsThirdLineLabelsAndPips)
{
    // Only the third rating varies between the cases. The first two keep the 3 and 2 that
    // MakePanel wrote, which is why every pip list starts with them.
    const int32_t statC = GameData::Statics().colRating3;
    const std::vector<std::string> general = {"ShopLabelPower", "ShopLabelRate", "ShopLabelCapacity", "ShopLabelStock"};
    // In tab 1 the amount is 10.75 and shows as 10, giving 10/100, while tab 2 shows the 100
    // alone. Tab 3 counts whole tens of the third rating: 19 gives 1 pip and 9 gives none.
    const struct
    {
        int32_t tab;
        const char* statC;
        const char* third;
        std::vector<std::string> labels;
        std::vector<int32_t> pips;
    } cases[] = {
        // The amount is the first weapon stat (c x 10 + 0.75, truncated).
        {0, "19", "0/100", general, {3, 2, 19}},
        {1, "19", "10/100", general, {3, 2, 19}},
        {2, "19", "100", {"ShopLabelPower", "ShopLabelRate", "ShopLabelCapacity", "ShopLabelCarry"}, {3, 2, 19}},
        {3, "19", "", {"ShopLabelArmour", "ShopLabelWeight", "ShopLabelAbsorb", "ShopLabelArmour"}, {3, 2, 1}},
        {3, "9", "", {"ShopLabelArmour", "ShopLabelWeight", "ShopLabelAbsorb", "ShopLabelArmour"}, {3, 2, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.tab) + " " + c.statC);
        // The cell changed is that of row 0, so the case relies on the category change selecting
        // row 0. It is written before the refresh that reads it.
        SetCell(c.tab, 0, statC, c.statC);
        shop->SelectCategory(c.tab);
        panel->RefreshDetails();
        EXPECT_EQ(Text(2), c.third);
        EXPECT_EQ(Labels(), c.labels);
        EXPECT_EQ(Pips(), c.pips);
    }
    // The label of the fourth row is the first one's own texture in tab 3.
    EXPECT_EQ(panel->statTextures[6]->get_texture().Get(), panel->statTextures[3]->get_texture().Get());
}

TEST_F(ItemListMenuTest, TheFirstRepaintDrawsTextsAndPipsTiltedAboutTheFrame)
{
    const GameData::StaticFields& data = GameData::Statics();
    // The lists also fix the drawing order: texts, then pips row by row, then the row labels. With
    // ratings 3, 2 and 1 that makes 3 texts, 6 pips and 4 labels, 13 draws in all.
    const struct
    {
        const char* what;
        int32_t state;
        const char *statA, *statB, *statC;
        std::vector<std::string> drawn;
    } cases[] = {
        {"all", 0, "3", "2", "1",
         {"label Item 0_0", "label $ 100", "label 0/100", "texture pip0", "texture pip0", "texture pip0",
          "texture pip1", "texture pip1", "texture pip2", "texture ShopLabelPower", "texture ShopLabelRate",
          "texture ShopLabelCapacity", "texture ShopLabelStock"}},
        // An empty price line and no pips of 0 or below.
        {"sparse", 1, "0", "-2", "1",
         {"label Item 0_0", "label 0/100", "texture pip2", "texture ShopLabelPower", "texture ShopLabelRate",
          "texture ShopLabelCapacity", "texture ShopLabelStock"}},
    };
    // The tilt of 10 degrees in radians, for the expected positions below.
    const float a = 10 * 3.14159265f / 180;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OwnState(0, 0) = c.state;
        SetCell(0, 0, data.colRating1, c.statA);
        SetCell(0, 0, data.colRating2, c.statB);
        SetCell(0, 0, data.colRating3, c.statC);
        // The cells were changed directly, which the panel cannot notice. Without this request the
        // repaint would draw what the previous case built.
        panel->needsRefresh = true;
        const std::vector<PanelDraw> draws = RepaintFrame();
        std::vector<std::string> drawn;
        for (const PanelDraw& d : draws)
        {
            drawn.push_back(d.what);
            // A turn about the frame's centre leaves that point in place, so its x must stay 300.
            EXPECT_TRUE(std::fabs(Place(d, Vector2(kCentreX, kCentreY)).x - kCentreX) < 1e-3f) << d.what;
            // A second point, 100 to the right of the centre, pins down the angle. It lands near
            // (398.48, 407.36), and the larger y means a clockwise turn because GUI y grows
            // downwards.
            const Vector2 turned = Place(d, Vector2(kCentreX + 100, kCentreY));
            EXPECT_NEAR(turned.x, kCentreX + 100 * std::cos(a), 1e-3f) << d.what;
            EXPECT_NEAR(turned.y, kCentreY + 100 * std::sin(a), 1e-3f) << d.what;
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_FALSE(panel->needsRefresh);
        // The request flag is already clear here, so an equal count shows that drawing does not
        // depend on it.
        EXPECT_TRUE(RepaintFrame().size() == draws.size()) << "every frame, rebuilt only on request";
    }
    // Pips of row 0 stand 1 pixel apart from the row's rect; a label keeps its own.
    panel->needsRefresh = true;
    OwnState(0, 0) = 0;
    SetCell(0, 0, data.colRating1, "3");
    const std::vector<PanelDraw> draws = RepaintFrame();
    // The three texts come first, so the pips of row 0 are draws 3 to 5 and at least six draws
    // must exist before they are indexed.
    ASSERT_GE(draws.size(), 6u);
    // Insets count y from the bottom and GUI rects from the top, so the pip's y is 640 - 330 - 10
    // = 300. Its x advances by 11, the width of 10 plus the gap: 250, 261, 272.
    const float pipY = 640 - kPipY - kPipSize;
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(Sides(draws[size_t(3 + n)].rect), std::vector<float>({kPipX + 11 * float(n), pipY, 10, 10})) << n;
    // The last draw is the fourth row's label. Its inset starts at y 330 - 3 x 20 = 270, which
    // becomes 360 on the GUI.
    EXPECT_EQ(Sides(draws.back().rect), std::vector<float>({200, 640 - 270 - 10, 40, 10}));
    // The texts at their grown GUI rects.
    panel->isTexture = false;
    // Clearing isTexture puts ToGuiRect into its text mode for the expected value only; the draws
    // compared here were recorded before that.
    EXPECT_EQ(Sides(draws[0].rect), Sides(panel->ToGuiRect(panel->detailTexts[0]->GetScreenRect())));
    EXPECT_EQ(draws[0].contentColor, Color(1, 1, 1, 1));
}

TEST_F(ItemListMenuTest, AHeldActionKeepsTabsAndArrowsOutOfTheFrame)
{
    // The action button is moved onto a tab or an arrow, so one tap lies over both. A null in the
    // last column means that the action must win the touch.
    const struct
    {
        const char* what;
        Rect under; // where the action button sits, over another button
        bool actionShown;
        const char* reached; // the other button's call
    } cases[] = {
        {"over tab 1", kTabInsets[1], true, nullptr},
        {"over arrow 1", kPageInsets[1], true, nullptr},
        {"hidden over tab 1", kTabInsets[1], false, "highlight tab 1"},
        {"hidden over arrow 1", kPageInsets[1], false, "step row 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Balance() = 0; // a tapped action is refused: nothing changes
        panel->actionTexture->set_pixelInset(c.under);
        panel->actionTexture->set_enabled(c.actionShown);
        // Throws away the calls made while preparing the case, so that only the tap's own remain.
        TakeCalls();
        Tap(c.under);
        const std::vector<std::string> calls = TakeCalls();
        if (c.reached)
            EXPECT_TRUE(Has(calls, c.reached));
        else
        {
            EXPECT_FALSE(Has(calls, "highlight tab 1") || Has(calls, "step row 1"));
            // Sound 1 is the one heard on a refused purchase, so it shows that the tap reached the
            // action even though nothing was bought.
            EXPECT_TRUE(Has(calls, "sound 1")) << "the action ran";
        }
        // Only the tab case may change the category. The null test comes first because a
        // std::string cannot be built from a null pointer.
        EXPECT_EQ(shop->GetCategory(), c.reached && std::string(c.reached) == "highlight tab 1" ? 1 : 0);
        // Undoes the tab case's selection, since the next case expects to start from category 0.
        shop->SelectCategory(0);
    }
}

TEST_F(ItemListMenuTest, TabsSelectTheCategoryAndArrowsStepTheSelection)
{
    // The lists are compared whole, so order and repetition both count. They cover the two frames
    // of a tap, the press and the release.
    const struct
    {
        const char* what;
        Rect at;
        std::vector<std::string> calls;
        int32_t category;
    } cases[] = {
        {"tab 2", kTabInsets[2], {"highlight tab 2", "highlight tab 2", "sound 0", "tabs", "detail", "highlight tab 2"}, 2},
        {"arrow 0", kPageInsets[0], {"highlight list", "highlight list", "sound 0", "step row 0", "highlight list"}, 0},
        {"arrow 1", kPageInsets[1], {"highlight list", "highlight list", "sound 0", "step row 1", "highlight list"}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        shop->SelectCategory(0);
        // Cleared so that its value after the tap comes from the tap alone.
        panel->needsRefresh = false;
        TakeCalls();
        Tap(c.at);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(shop->GetCategory(), c.category);
        // A new category asks for the details to be rebuilt; the arrow taps leave the flag clear.
        EXPECT_EQ(panel->needsRefresh, c.category != 0);
    }
    // The selected tab is lit and lies in front of all; lower tabs over higher.
    shop->SelectCategory(2);
    panel->RefreshTabs();
    const Game::GuiPalette::StaticFields& palette = Game::GuiPalette::Statics();
    // Unselected tabs lie at 5 minus their index, giving 5, 4 and 2, while the selected tab 2
    // takes 8 in place of its 3.
    const float depths[] = {5, 4, 8, 2};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(panel->tabTextures[i]->get_color(), i == 2 ? palette.tint0 : palette.tint5) << i;
        EXPECT_EQ(panel->tabTextures[i]->get_transform()->get_localPosition().z, depths[i]) << i;
    }
}

TEST_F(ItemListMenuTest, TheActionBuysOrIsRefusedAndTheBusyRoundTripEnds)
{
    // The price is 100. Paying exactly that leaves a balance of 0, and 99 is refused with both the
    // entry and the balance unchanged.
    const struct
    {
        const char* what;
        int32_t balance;
        int32_t ownAfter, balanceAfter;
        bool refused;
    } cases[] = {
        {"affordable", 100, 2, 0, false}, // bought and equipped at once
        {"short by one", 99, 0, 99, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first case leaves the entry equipped, so ownership has to be put back before the
        // second can try to buy.
        OwnState(0, 0) = 0;
        Balance() = c.balance;
        // Brings the action button back for an entry that is not owned; the previous case ended
        // with it hidden, and a hidden button takes no tap.
        panel->RefreshDetails();
        TakeCalls();
        Tap(kActionInset);
        const std::vector<std::string> calls = TakeCalls();
        EXPECT_EQ(OwnState(0, 0), c.ownAfter);
        EXPECT_EQ(Balance(), c.balanceAfter);
        EXPECT_EQ(Has(calls, "sound 1"), c.refused);
        // Only a purchase changes what the panel shows, so a refusal requests no rebuild.
        EXPECT_EQ(panel->needsRefresh, !c.refused);
        // Busy before the action, free after it, the panel unlocked again.
        const auto busy = std::find(calls.begin(), calls.end(), "busy 1");
        ASSERT_NE(busy, calls.end());
        EXPECT_EQ(calls.back(), "busy 0");
        EXPECT_FALSE(panel->inputLocked);
        EXPECT_TRUE(panel->chargeCurrency);
        // The button is updated by the requested refresh, which runs with this repaint, so its
        // visibility is checked only afterwards.
        RepaintFrame();
        EXPECT_EQ(panel->actionTexture->get_enabled(), c.refused) << "equipped: no action";
    }
}

TEST_F(ItemListMenuTest, BothPartnersAreSwitchedAndOneWithoutASwitchIsAnError)
{
    // This second partner has no panel set, so it only records its calls; locking stays with the
    // one from MakePanel.
    panel->partnerList = New<KeltoEngine::GameObject>("Companion"_s)->AddComponent<RecordingPartner>();
    panel->RunAction(false);
    // Both busy around the shop list's purchase (its sound, detail panel and badges).
    EXPECT_EQ(TakeCalls(), std::vector<std::string>({"busy 1", "busy 1", "sound 4", "detail", "badges", "busy 0", "busy 0"}));
    EXPECT_FALSE(panel->chargeCurrency);
    EXPECT_EQ(Balance(), 1000) << "not charged";

    // A RotatedGuiElement has no SetBusy, so switching it must raise the error.
    panel->partnerList = New<KeltoEngine::GameObject>("Plain"_s)->AddComponent<Game::RotatedGuiElement>();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // message begins with the exception's name.
    EXPECT_EQ(Raised([&] { panel->SetPartnersBusy(true); }).rfind("System.MissingMethodException", 0), 0u);
}

TEST_F(ItemListMenuTest, NothingAnswersTouchesWhileLockedOrLoading)
{
    for (bool loading : {false, true})
    {
        SCOPED_TRACE(loading);
        // Exactly one obstacle applies in each pass: first the lock without loading, then loading
        // without the lock.
        panel->SetInputLocked(!loading);
        Game::GameState::Statics().sceneLoading = loading;
        TakeCalls();
        Tap(kActionInset);
        Tap(kTabInsets[2]);
        Tap(kPageInsets[1]);
        EXPECT_TRUE(TakeCalls().empty());
        // The balance of 1000 covers the price, so a tap that got through would have bought the
        // entry.
        EXPECT_EQ(OwnState(0, 0), 0);
        // A locked panel ignores touches but is still drawn; a loading scene stops the drawing as
        // well.
        EXPECT_EQ(RepaintFrame().empty(), loading);
    }
}

TEST_F(ItemListMenuTest, BadgesShowTheGroupsWithANotice)
{
    const struct
    {
        int32_t balance;
        std::vector<bool> shown;
    } cases[] = {
        {1000, {true, true, false, false}}, // only groups 0 and 1 can notice
        {0, {false, false, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.balance);
        // Sets up the same item counts again with the case's balance, the only thing that differs
        // between the two cases.
        UseItems({6, 6, 3, 4}, c.balance);
        panel->RefreshTabBadges();
        std::vector<bool> shown;
        for (int32_t i = 0; i < 4; ++i)
            shown.push_back(panel->tabBadges[i]->get_enabled());
        EXPECT_EQ(shown, c.shown);
    }
    // A missing badge is reported in development builds; the others still follow.
    UseItems({6, 6, 3, 4}, 1000);
    panel->tabBadges[0] = nullptr;
    panel->RefreshTabBadges();
    // The previous case ended with every badge hidden, so badge 1 being shown proves that the loop
    // went on past the missing badge 0.
    EXPECT_TRUE(panel->tabBadges[1]->get_enabled());
    EXPECT_NE(Log().Text().find("ItemListMenu: no badge for tab 0"), std::string::npos);
}
} // namespace
} // namespace DialogsTest
