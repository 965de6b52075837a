// The shop's detail panel over the real shop list: hidden for items not
// owned and in category 1, the level and price lines by the item's state
// (colours, texts, placement), the buy button's refused and successful
// upgrades with the screen held busy meanwhile, and the title picture of
// the other languages.
#include "Game/Menus/Shop/Tests/ShopListFixture.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"

#include "Platform/Aotrun/GcAllocator.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

namespace DialogsTest
{
namespace
{
using Game::GameData;
using Game::GameState;
using Game::ShopDetailPanel;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using Strings = std::vector<std::string>;

const Color kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);
// Centre of the buy button: MakePanel gives it the inset from x 650 to 750 and y 75 to 125, so a
// finger put here lands inside it.
constexpr float kBuyX = 700, kBuyY = 100;

// Puts a real ShopDetailPanel beside the list that ShopListFixture builds. A test calls MakePanel
// first, then selects categories or touches the button, and reads the outcome from the panel's
// elements and from the calls the recording controller logged.
class ShopDetailPanelTest : public ShopListFixture
{
protected:
    // Language 0 is the one in which the panel shows its title and description as texts. The index
    // is a static that outlives the test, so the value found here is kept for TearDown.
    void SetUp() override
    {
        ShopListFixture::SetUp();
        m_Language = GameState::Statics().languageIndex;
        GameState::Statics().languageIndex = 0;
        for (const char* name : {"ShopTitleWeapons", "ShopTitleGear", "ShopTitleSupplies", "supply0_0", "supply2_0", "supply3_0"})
        {
            m_Pictures.push_back(New<KeltoEngine::Texture2D>(2, 2));
            // The tests recognise a picture by its name, so the name has to match the last part of
            // the resource path it is stored under.
            m_Pictures.back()->set_name(System::String::New(name));
            SetResource(std::string("Items/") + name, m_Pictures.back());
        }
    }
    // The panel is released before the base tears down the shop it refers to.
    void TearDown() override
    {
        GameState::Statics().languageIndex = m_Language;
        m_Pictures.clear();
        panel = nullptr;
        ShopListFixture::TearDown();
    }

    // Category c, item 0 of each, at level (of maximum 100), owned unless
    // told otherwise; the panel over a started shop whose first frame ran,
    // with category c shown.
    void MakePanel(int32_t c, int32_t level, int32_t balance, bool owned = true)
    {
        // UseItems replaces the tables, so it has to run before the states and cells below are
        // written. Item 1 of each category keeps the defaults, own state 0 and level 0.
        UseItems({2, 2, 2, 2}, balance);
        // The four categories get the same level and own state, so a test can switch category and
        // still land on a prepared item. The number in the texts and in the picture's name tells
        // which category is on show.
        for (int32_t k = 0; k < 4; ++k)
        {
            OwnState(k, 0) = owned ? 2 : 0;
            Level(k, 0) = level;
            SetCell(k, 0, GameData::Statics().colSupplyImage, ("supply" + std::to_string(k) + "_0").c_str());
            SetCell(k, 0, GameData::Statics().colSupplyCaption1, ("Title " + std::to_string(k)).c_str());
            SetCell(k, 0, GameData::Statics().colSupplyCaption2, ("About " + std::to_string(k)).c_str());
        }
        MakeShop();
        Ref<GameObject> host = New<GameObject>("Detail Panel"_s);
        panel = host->AddComponent<ShopDetailPanel>();
        panel->shopListHost = shop;
        // This is the recording controller, so the panel's busy, sound and highlight requests end
        // up in the log that TakeCalls reads.
        panel->controllingMenu = shop->controller;
        panel->icon = Child(host, MakeTexture("Icon", Rect(600, 400, 64, 64)));
        panel->titleText = Child(host, Text("Title", 0));
        panel->descriptionText = Child(host, Text("Description", 0));
        // The level starts at x 300, the maximum at 0 and the price at 10, so the placement checks
        // can tell that the panel moved the last two.
        panel->levelText = Child(host, Text("Level", 300));
        panel->maximumText = Child(host, Text("Maximum", 0));
        panel->priceText = Child(host, Text("Price", 10));
        panel->buyButtonTexture = Child(host, MakeTexture("Buy", Rect(kBuyX - 50, kBuyY - 25, 100, 50)));
        panel->titleImage = Child(host, MakeTexture("Title Picture", Rect(600, 500, 200, 40)));
        // As the scene has them: texts on, picture off, a bare child.
        panel->titleImage->set_enabled(false);
        New<GameObject>("Plain"_s)->get_transform()->set_parent(host->get_transform());
        // Replaces the recording detail panel of MakeShop, so that the selection below reaches the
        // panel under test.
        shop->detailPanel = panel;
        Frame(kFrame, {}); // the panel's start
        Idle();            // the list's first frame
        shop->SelectCategory(c);
        // Drops what the set-up logged, so that a test's first TakeCalls holds just its own calls.
        TakeCalls();
    }

    // Every GUI element on the panel's direct children, enabled or not, by
    // object name.
    Strings Shown() const
    {
        Strings shown;
        Ref<KeltoEngine::Transform> host = panel->get_transform();
        // Children come in the order they were attached, which is the order of the Child calls in
        // MakePanel. The expected lists in the tests depend on it.
        for (int32_t i = 0; i < host->get_childCount(); ++i)
        {
            Ref<GameObject> child = host->GetChild(i)->get_gameObject();
            Ref<GUIText> text = child->GetComponent<GUIText>();
            Ref<GUITexture> texture = child->GetComponent<GUITexture>();
            if ((text && text->get_enabled()) || (texture && texture->get_enabled()))
                shown.push_back(child->get_name()->ToUtf8());
        }
        return shown;
    }
    static std::string TextOf(const Ref<GUIText>& text) { return text->get_text()->ToUtf8(); }
    static Color ColourOf(const Ref<GUIText>& text) { return text->get_material()->get_color(); }

    void TapBuy()
    {
        TouchFrame({{0, kBegan, kBuyX, kBuyY}});
        panel->Update();
        TouchFrame({{0, kEnded, kBuyX, kBuyY}});
        panel->Update();
    }

    Ref<ShopDetailPanel> panel;

private:
    template<class T>
    static Ref<T> Child(const Ref<GameObject>& host, const Ref<T>& element)
    {
        element->get_transform()->set_parent(host->get_transform());
        return element;
    }
    static Ref<GUIText> Text(const char* name, float x)
    {
        Ref<GUIText> text = MakeText(name);
        // The layout font with digits: the level's width places the maximum.
        ::Font* font = NewLayoutTestFont();
        for (uint32_t c = '0'; c <= '9'; ++c)
            font->AddCharacterInfo(Rectf(0, 0, 0.01f, 0.01f), Rectf(0, 0, 10, -10), c, false, 0, 0, 10.0f);
        font->RebuildCharacterLookup();
        text->set_font(Wrap<KeltoEngine::Font>(font));
        // A material for each text keeps the colours apart: the level can be blue while the price
        // stays white.
        text->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial(name)));
        text->set_pixelOffset(KeltoEngine::Vector2(x, 200));
        return text;
    }

    int32_t m_Language = 0;
    Aotrun::GcVector<Ref<KeltoEngine::Texture2D>> m_Pictures;
};

// Owning the item is not enough: category 1 hides the panel for an owned item too. The title
// picture is absent from the full list because the language is 0.
TEST_F(ShopDetailPanelTest, ItemsNotOwnedAndCategoryOneHideEveryElementOfThePanel)
{
    const Strings all = {"Icon", "Title", "Description", "Level", "Maximum", "Price", "Buy"};
    const struct
    {
        int32_t category;
        bool owned;
        bool shown;
    } kCases[] = {{0, true, true}, {0, false, false}, {1, true, false}, {2, true, true}, {3, false, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE("category " + std::to_string(c.category) + (c.owned ? " owned" : " not owned"));
        MakePanel(c.category, 40, 1000, c.owned);
        EXPECT_EQ(Shown(), c.shown ? all : Strings{});
        EXPECT_EQ(panel->visible, c.shown);
        EXPECT_FALSE(panel->dirty);
        // Shown again for an owned item of another category.
        shop->SelectCategory(0);
        // Hiding has to be reversible: the owned case of category 1 goes from no element back to
        // seven. In the cases not owned, item 0 of category 0 is not owned either, so the panel
        // stays hidden.
        EXPECT_EQ(Shown(), c.owned ? all : Strings{});
    }
}

TEST_F(ShopDetailPanelTest, TheLevelAndPriceLinesFollowTheItemsState)
{
    // The cells hold maximum 100, price 50 and step 20. An upgrade shows price and step, while the
    // refill of category 3 shows the cost of the missing part: (100 - 40) x 50 / 100 = 30. A
    // balance of 49 is one short and turns the price red; 50 is enough.
    const struct
    {
        const char* what;
        int32_t category, level, balance;
        const char* levelText;
        Color levelColour;
        const char* price;
        Color priceColour;
    } kCases[] = {
        {"an upgrade with its step", 0, 40, 1000, "40", kWhite, "50 / 20", kWhite},
        {"the balance one short", 0, 40, 49, "40", kWhite, "50 / 20", kRed},
        {"the balance just enough", 2, 40, 50, "40", kWhite, "50 / 20", kWhite},
        {"the maximum level", 0, 100, 1000, "100", kBlue, "MAX LEVEL", kWhite},
        {"the maximum level of a refill", 3, 100, 1000, "100", kBlue, "MAX", kWhite},
        {"a refill priced by the gap", 3, 40, 1000, "40", kWhite, "30", kWhite},
        {"an empty item", 2, 0, 1000, "0", kRed, "50 / 20", kWhite},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        MakePanel(c.category, c.level, c.balance);
        EXPECT_EQ(TextOf(panel->levelText), c.levelText);
        EXPECT_EQ(ColourOf(panel->levelText), c.levelColour);
        EXPECT_EQ(TextOf(panel->maximumText), " / 100");
        EXPECT_EQ(TextOf(panel->priceText), c.price);
        EXPECT_EQ(ColourOf(panel->priceText), c.priceColour);
        EXPECT_EQ(TextOf(panel->titleText), "Title " + std::to_string(c.category));
        EXPECT_EQ(TextOf(panel->descriptionText), "About " + std::to_string(c.category));
        EXPECT_EQ(panel->icon->get_texture()->get_name()->ToUtf8(), "supply" + std::to_string(c.category) + "_0");
        // The maximum follows the level's right edge; the price line starts
        // under the level. Both keep their heights.
        const Rect level = panel->levelText->GetScreenRect();
        EXPECT_GT(level.get_width(), 0);
        // The maximum has to leave its starting x of 0 for 300 plus the level's drawn width, so it
        // depends on the level text being set first.
        EXPECT_FLOAT_EQ(panel->maximumText->get_pixelOffset().x, level.get_x() + level.get_width());
        EXPECT_FLOAT_EQ(panel->priceText->get_pixelOffset().x, 300);
        EXPECT_FLOAT_EQ(panel->maximumText->get_pixelOffset().y, 200);
        EXPECT_FLOAT_EQ(panel->priceText->get_pixelOffset().y, 200);
    }
}

TEST_F(ShopDetailPanelTest, TheBuyButtonUpgradesOnceOrRefusesWithTheScreenBusyMeanwhile)
{
    // A purchase adds the step and takes the price shown before it: the refill goes from 40 to 60
    // for 30, leaving 970, and the upgrade for 50, leaving 950. A refusal plays sound 1 and leaves
    // level and balance alone, yet still sets and clears busy.
    const struct
    {
        const char* what;
        int32_t category, level, balance;
        Strings calls;
        int32_t levelAfter, balanceAfter;
        const char* priceBefore;
        const char* priceAfter; // at the next update
    } kCases[] = {
        // A refill's price falls to the rest of the gap: 60 x 50 / 100,
        // then 40 x 50 / 100.
        {"a refill", 3, 40, 1000, {"busy 1", "sound 5", "busy 0"}, 60, 970, "30", "20"},
        {"an upgrade", 2, 40, 1000, {"busy 1", "sound 4", "busy 0"}, 60, 950, "50 / 20", "50 / 20"},
        {"too expensive", 2, 40, 49, {"busy 1", "sound 1", "busy 0"}, 40, 49, "50 / 20", "50 / 20"},
        {"at the maximum", 0, 100, 1000, {"busy 1", "sound 1", "busy 0"}, 100, 1000, "MAX LEVEL", "MAX LEVEL"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        MakePanel(c.category, c.level, c.balance);
        TapBuy();
        Strings calls = TakeCalls();
        // The finger on the button also asks for the key highlight, which has a test of its own.
        // Without it, the purchase's calls remain in their order.
        std::erase(calls, "highlight buy");
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(panel->locked);
        EXPECT_EQ(Level(c.category, 0), c.levelAfter);
        EXPECT_EQ(Balance(), c.balanceAfter);
        // The tap has already changed the tables, but the text keeps the old price until the next
        // update redraws it.
        EXPECT_EQ(TextOf(panel->priceText), c.priceBefore);
        NextFrame();
        panel->Update();
        EXPECT_EQ(TextOf(panel->priceText), c.priceAfter);
        EXPECT_EQ(TextOf(panel->levelText), std::to_string(c.levelAfter));
    }
}

TEST_F(ShopDetailPanelTest, AFingerOnTheBuyButtonMovesTheKeyHighlightThere)
{
    MakePanel(0, 40, 1000);
    TouchFrame({{0, kBegan, kBuyX, kBuyY}});
    panel->Update();
    // The press asks for the highlight and nothing more: no busy or sound call, so the purchase
    // waits for the release.
    EXPECT_EQ(TakeCalls(), Strings{"highlight buy"});
    // A locked panel looks at nothing.
    panel->locked = true;
    // The release that would complete the tap arrives while the panel is locked, so no call is
    // logged and the level stays at 40.
    TouchFrame({{0, kEnded, kBuyX, kBuyY}});
    panel->Update();
    EXPECT_EQ(TakeCalls(), Strings{});
    EXPECT_EQ(Level(0, 0), 40);
}

TEST_F(ShopDetailPanelTest, OtherLanguagesShowTheCategorysTitlePictureInPlaceOfTheTexts)
{
    // Set before MakePanel, so that the panel's start and its first selection already run in this
    // language.
    GameState::Statics().languageIndex = 2;
    const struct
    {
        int32_t category;
        const char* picture;
    } kCases[] = {{0, "ShopTitleWeapons"}, {2, "ShopTitleGear"}, {3, "ShopTitleSupplies"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.picture);
        MakePanel(c.category, 40, 1000);
        // From the first item on, not only after the panel was once hidden.
        EXPECT_EQ(Shown(), (Strings{"Icon", "Level", "Maximum", "Price", "Buy", "Title Picture"}));
        EXPECT_EQ(panel->titleImage->get_texture()->get_name()->ToUtf8(), c.picture);
        // Category 1 hides the picture with the rest. Coming back has to enable the picture again
        // and leave the title text off.
        shop->SelectCategory(1);
        EXPECT_EQ(Shown(), Strings{});
        shop->SelectCategory(c.category);
        EXPECT_TRUE(panel->titleImage->get_enabled());
        EXPECT_FALSE(panel->titleText->get_enabled());
    }
    GameState::Statics().languageIndex = 0;
    MakePanel(0, 40, 1000);
    EXPECT_FALSE(panel->titleImage->get_enabled());
    EXPECT_TRUE(panel->titleText->get_enabled());
}
} // namespace
} // namespace DialogsTest
