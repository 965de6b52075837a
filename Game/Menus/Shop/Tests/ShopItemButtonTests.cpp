// The upgrade panel's shop entry over small item tables: the drawn texts,
// pictures and colours by category, level and language, buying one step by
// a tap at the price before the step, the refusals (the limit before the
// balance), an empty entry, and the saturating balance change.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include <limits>
#include <string>
#include <vector>

namespace DialogsTest
{
// Records what the entry asks of its panel.
class RecordingShopScreen : public Game::GameGlobals
{
    KELTO_MANAGED_CLASS(RecordingShopScreen, Game::GameGlobals)

public:
    // The panel's own set-up and input stay out of the way.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    // The flag becomes a number in the log, so blocking reads "blocked 1" and unblocking "blocked
    // 0". The base is not called, so nothing is really blocked.
    void SetInputBlocked(bool blocked) override { Calls().push_back("blocked " + std::to_string(blocked)); }
    void RefreshCurrencyLabel() override { Calls().push_back("currency label"); }
    void FocusItemRow(int32_t category) override { Calls().push_back("focus " + std::to_string(category)); }
};

namespace
{
using Game::GameData;
using Game::GameState;
using Game::ShopItemButton;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;

const Color kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);

// Runs a ShopItemButton over tables with a single item in each of the four categories. The tests
// write the level and the balance straight into the game's statics, call Refresh to draw them, and
// compare the texts, the colours and the calls the screen recorded.
class ShopItemButtonTest : public DialogsFixture
{
protected:
    // The tables, the profile and the language are statics shared with other tests, so the present
    // ones are kept in handles before being replaced.
    void SetUp() override
    {
        DialogsFixture::SetUp();
        GameData::StaticFields& data = GameData::Statics();
        GameState::StaticFields& state = GameState::Statics();
        m_Records = Handle<System::Object>(data.itemRecords.Get());
        m_Items = Handle<System::Object>(state.itemStates.Get());
        m_Profile = Handle<Game::PlayerProfile>(state.profile.Get());
        m_Language = state.languageIndex;
        // One item per category: limit 100, price 50, step 20.
        data.itemRecords = Array<Array<Array<System::String>>>::New(4);
        state.itemStates = Array<Array<Array<int32_t>>>::New(4);
        for (int32_t category = 0; category < 4; ++category)
        {
            Ref<Array<System::String>> cells = Array<System::String>::New(31);
            // Each cell holds its own category and column, such as "2.15", so a drawn text tells
            // which column it was read from.
            for (int32_t column = 0; column < 31; ++column)
                cells[column] = System::String::New(std::to_string(category) + "." + std::to_string(column));
            // These three cells are read as numbers, so they need real ones in place of the
            // category and column text.
            cells[data.colMaxAmount] = "100"_s;
            cells[data.colPackPrice] = "50"_s;
            cells[data.colPackAmount] = "20"_s;
            data.itemRecords[category] = Array<Array<System::String>>::New({cells});
            // Field 2 of the item is its level, the one Level() gives access to; it starts at 30.
            state.itemStates[category] = Array<Array<int32_t>>::New({Array<int32_t>::New({0, 2, 30})});
        }
        state.profile = New<Game::PlayerProfile>();
        state.profile->currency = 1000;
        state.languageIndex = 0;
        MakePlayer();
        // The path ends in the text of column 2 of category 2, the cell the icon is looked up by.
        // The language test draws that category, so it is the one given pictures here.
        SetResource("Textures/Items/2.2", New<KeltoEngine::Texture2D>(2, 2));
        SetResource("Textures/ShopNames/Explosives", New<KeltoEngine::Texture2D>(2, 2));
    }
    // The handles for the tables hold plain objects, so each is cast back to its array type on the
    // way into its static.
    void TearDown() override
    {
        GameState::StaticFields& state = GameState::Statics();
        GameData::Statics().itemRecords = Cast<Array<Array<Array<System::String>>>>(m_Records.Get());
        state.itemStates = Cast<Array<Array<Array<int32_t>>>>(m_Items.Get());
        state.profile = m_Profile.Get();
        state.languageIndex = m_Language;
        DialogsFixture::TearDown();
    }
    // An entry of the category under a panel root, started.
    Ref<ShopItemButton> MakeEntry(int32_t category)
    {
        Ref<GameObject> root = New<GameObject>("Panel"_s);
        screen = root->AddComponent<RecordingShopScreen>();
        Ref<GameObject> object = New<GameObject>("Entry"_s);
        object->get_transform()->set_parent(root->get_transform());
        Ref<ShopItemButton> entry = object->AddComponent<ShopItemButton>();
        auto Texture = [&](const char* name, Rect inset) {
            Ref<KeltoEngine::GUITexture> texture = MakeTexture(name, inset);
            texture->get_transform()->set_parent(object->get_transform());
            return texture;
        };
        // Inside this function the lambda hides the fixture's static Text, which reads a text
        // instead of making one. Each text gets a material of its own, so the level and the price
        // can differ in colour.
        auto Text = [&](const char* name) {
            Ref<KeltoEngine::GUIText> text = MakeText(name);
            text->set_font(Wrap<KeltoEngine::Font>(NewLayoutTestFont()));
            text->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial(name)));
            text->get_transform()->set_parent(object->get_transform());
            return text;
        };
        entry->iconTexture = Texture("Icon", Rect(100, 300, 64, 64));
        // The button covers x 100 to 500 and y 300 to 380; Tap aims at its centre, 300 and 340.
        entry->buttonTexture = Texture("Button", Rect(100, 300, 400, 80));
        entry->nameImage = Texture("NameImage", Rect(180, 340, 200, 30));
        entry->nameText = Text("Name");
        entry->detailText = Text("Detail");
        entry->limitText = Text("Limit");
        entry->levelText = Text("Level");
        entry->priceText = Text("Price");
        entry->levelText->set_pixelOffset(KeltoEngine::Vector2(300, 310));
        // The category, the item and the screen have to be in place before the frame below, which
        // runs the entry's Start.
        entry->category = category;
        entry->itemIndex = 0;
        entry->shopScreen = screen;
        Frame(kFrame, {}); // Start
        TakeCalls();
        return entry;
    }
    // Gives a reference into the table, so a test can set the level by assignment. The entry is
    // not told of the change, which is why the tests call Refresh afterwards.
    static int32_t& Level(int32_t category) { return GameState::Statics().itemStates[category][0][2]; }
    static int32_t& Balance() { return GameState::Statics().profile->currency; }
    // A press and a release at the same point, with one Update after each. The entry asks for the
    // row focus in both, so a tap logs "focus" twice.
    void Tap(const Ref<ShopItemButton>& entry)
    {
        TouchFrame({{0, kBegan, 300, 340}});
        entry->Update();
        TouchFrame({{0, kEnded, 300, 340}});
        entry->Update();
    }
    static std::string Text(const Ref<KeltoEngine::GUIText>& text) { return text->get_text()->ToUtf8(); }

    Ref<RecordingShopScreen> screen;

private:
    Handle<System::Object> m_Records, m_Items;
    Handle<Game::PlayerProfile> m_Profile;
    int32_t m_Language = 0;
};

TEST_F(ShopItemButtonTest, TheEntryShowsItsItemByCategoryLevelAndLanguage)
{
    // The level is red at 0, blue at the limit of 100 and white between. The price turns red when
    // the balance is short, as with 49 against 50, but MAX stays white even at balance 0, since
    // there is nothing left to pay for.
    struct Case
    {
        int32_t category, level, balance;
        const char* levelShown;
        Color levelColor;
        const char* price;
        Color priceColor;
    } cases[] = {
        {0, 30, 1000, "30", kWhite, "50/20", kWhite},
        {0, 0, 1000, "0", kRed, "50/20", kWhite},
        {1, 100, 1000, "100", kBlue, "MAX /MAX", kWhite},
        {2, 30, 49, "30", kWhite, "50/20", kRed},
        {3, 30, 1000, "30", kWhite, "35", kWhite}, // (100 - 30) x 50 / 100
        {3, 100, 0, "100", kBlue, "MAX", kWhite},
    };
    for (const Case& c : cases)
    {
        Ref<ShopItemButton> entry = MakeEntry(c.category);
        Level(c.category) = c.level;
        Balance() = c.balance;
        entry->Refresh();
        const std::string what = "category " + std::to_string(c.category) + " level " + std::to_string(c.level);
        EXPECT_EQ(Text(entry->levelText), c.levelShown) << what;
        EXPECT_EQ(entry->levelText->get_material()->get_color(), c.levelColor) << what;
        EXPECT_EQ(Text(entry->limitText), "/100") << what;
        EXPECT_EQ(Text(entry->priceText), c.price) << what;
        EXPECT_EQ(entry->priceText->get_material()->get_color(), c.priceColor) << what;
        // Columns 15 and 16 supply the name and the detail, as the cell texts show.
        EXPECT_EQ(Text(entry->nameText), std::to_string(c.category) + ".15") << what;
        EXPECT_EQ(Text(entry->detailText), std::to_string(c.category) + ".16") << what;
        EXPECT_EQ(entry->priceText->get_pixelOffset().x, 300.0f) << "under the level";
        // The limit follows directly after the level, so its x is the level's 300 plus the width
        // measured once the level has been drawn.
        EXPECT_EQ(entry->limitText->get_pixelOffset().x, 300.0f + entry->levelText->GetScreenRect().get_width());
    }

    // Another language: the name picture of the category, the texts off.
    GameState::Statics().languageIndex = 2;
    // Made after the language change, so that Start runs in the new language as well; the empty
    // name text below depends on that.
    Ref<ShopItemButton> entry = MakeEntry(2);
    entry->Refresh();
    EXPECT_TRUE(entry->nameImage->get_enabled());
    EXPECT_FALSE(entry->nameText->get_enabled());
    EXPECT_FALSE(entry->detailText->get_enabled());
    EXPECT_NE(entry->nameImage->get_texture().Get(), nullptr);
    EXPECT_NE(entry->iconTexture->get_texture().Get(), nullptr) << "icon prefix + column 2";
    EXPECT_EQ(Text(entry->nameText), "") << "not filled";
}

TEST_F(ShopItemButtonTest, ATapBuysOneStepAtThePriceBeforeIt)
{
    // Upgrades cost the full 50 even when the step is cut short: level 90 gains 10 instead of 20
    // and the balance still drops to 950. The refill pays (100 - 30) x 50 / 100 = 35. Sound 3
    // marks a refusal, while the sound of a purchase depends on the category.
    const struct
    {
        int32_t category, level, balance;
        int32_t levelAfter, balanceAfter;
        const char* sound;
    } cases[] = {
        {0, 30, 1000, 50, 950, "sound 2"},
        {1, 90, 1000, 100, 950, "sound 2"}, // the step stops at the limit
        {2, 30, 1000, 50, 950, "sound 4"},
        {3, 30, 1000, 50, 965, "sound 5"}, // pays 35, the refill's price before it
        {0, 30, 49, 30, 49, "sound 3"},    // short
        {3, 100, 0, 100, 0, "sound 3"},    // at the limit and short: the limit
        {0, 30, 50, 50, 0, "sound 2"},     // an equal balance passes
    };
    for (const auto& c : cases)
    {
        Ref<ShopItemButton> entry = MakeEntry(c.category);
        // The tables last for the whole test and MakeEntry does not reset them, so every case sets
        // both values itself.
        Level(c.category) = c.level;
        Balance() = c.balance;
        entry->Refresh();
        TakeCalls();
        Tap(entry);
        const std::string what = "category " + std::to_string(c.category) + " level " + std::to_string(c.level);
        EXPECT_EQ(Level(c.category), c.levelAfter) << what;
        EXPECT_EQ(Balance(), c.balanceAfter) << what;
        // The two focus calls come from the press and the release. The purchase follows with input
        // blocked around the sound and the label, and a refusal runs through the same sequence.
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"focus " + std::to_string(c.category), "focus " +
                                                             std::to_string(c.category), "blocked 1", c.sound,
                                                         "currency label", "blocked 0"}))
            << what;
        EXPECT_FALSE(entry->busy);
        // A purchase leaves the entry dirty so that the next Update redraws it; a refusal changes
        // nothing to redraw. Wrapping the literal in a string makes this compare the characters
        // and not two pointers.
        EXPECT_EQ(entry->dirty, c.sound != std::string("sound 3")) << what;
    }
    // The last case of category 3 was the refusal at the limit, so its level must still be 100.
    EXPECT_EQ(GameState::Statics().itemStates[3][0][2], 100);
    EXPECT_FALSE(Log().Contains("Exception"));
}

TEST_F(ShopItemButtonTest, TheFrameAfterAPurchaseRedrawsTheEntry)
{
    Ref<ShopItemButton> entry = MakeEntry(3);
    // At level 80 the refill costs (100 - 80) x 50 / 100 = 10, and one step of 20 reaches the
    // limit exactly.
    Level(3) = 80;
    entry->Refresh();
    EXPECT_EQ(Text(entry->priceText), "10");
    Tap(entry);
    EXPECT_EQ(Text(entry->priceText), "10") << "drawn again only in the next frame";
    // A frame without new finger events, so the redraw below comes from the purchase and not from
    // another touch.
    NextFrame();
    entry->Update();
    EXPECT_EQ(Text(entry->levelText), "100");
    EXPECT_EQ(Text(entry->priceText), "MAX");
    EXPECT_EQ(entry->levelText->get_material()->get_color(), kBlue);
}

TEST_F(ShopItemButtonTest, AnEmptyEntryStaysHidden)
{
    Ref<ShopItemButton> entry = MakeEntry(0);
    // An index of -1 marks an entry without an item. MakeEntry started it with item 0, so Refresh
    // has to take the change over.
    entry->itemIndex = -1;
    entry->Refresh();
    // Several frames are run because Update must not turn the elements back on after Refresh has
    // hidden them.
    for (int frame = 0; frame < 3; ++frame)
    {
        NextFrame();
        entry->Update();
        EXPECT_FALSE(entry->shown);
        EXPECT_FALSE(entry->priceText->get_enabled()) << "frame " << frame;
        EXPECT_FALSE(entry->iconTexture->get_enabled()) << "frame " << frame;
    }
    EXPECT_EQ(Text(entry->priceText), "");
    // Hiding is not final: a valid index and a Refresh bring the elements back.
    entry->itemIndex = 0;
    entry->Refresh();
    EXPECT_TRUE(entry->priceText->get_enabled());
    EXPECT_TRUE(entry->buttonTexture->get_enabled());
}

TEST_F(ShopItemButtonTest, TheBalanceChangeSaturatesAndMayGoBelowZero)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    // 1000 - 1500 gives -500, so the balance is not held at zero. The next two sums would pass the
    // ends of the int32 range by 5 and stop there, and the last is a plain addition.
    const struct
    {
        int32_t balance, amount, after;
    } cases[] = {{1000, -1500, -500}, {kMax - 5, 10, kMax}, {kMin + 5, -10, kMin}, {10, 100000, 100010}};
    for (const auto& c : cases)
    {
        Balance() = c.balance;
        // A static call that needs no entry, just the profile SetUp put in place.
        ShopItemButton::ChangeCurrency(c.amount);
        EXPECT_EQ(Balance(), c.after) << c.balance << " + " << c.amount;
    }
}
} // namespace
} // namespace DialogsTest

KELTO_REGISTER_CLASS(DialogsTest::RecordingShopScreen, "Assembly-CSharp", "Tests", "RecordingShopScreen") {}
