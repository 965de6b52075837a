// The balance label of the offer and balance screens on the toolkit's
// engine, where text materials keep their colours: every refresh writes the
// balance, white, red at 0, and hands the currency section to the save
// store, 0 included.
#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/Menus/BalanceScreen.h"
#include "Game/Menus/OfferScreen.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Handle.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

namespace ToolkitTest
{
namespace
{
using Game::GameState;
using KeltoEngine::Color;

// Gives each test a new PlayerProfile and a save store whose static constructor has just run, and
// puts the former profile back at the end.
class OfferBalanceLabelTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Taken before the next line replaces the static field; the handle keeps the old profile
        // for TearDown to restore.
        m_Profile = Aotrun::Handle<Game::PlayerProfile>(GameState::Statics().profile.Get());
        GameState::Statics().profile = New<Game::PlayerProfile>();
        Game::SaveStore::cctor();
    }
    void TearDown() override
    {
        GameState::Statics().profile = m_Profile.Get();
        Game::SaveStore::cctor();
        ToolkitTest::TearDown();
    }

private:
    Aotrun::Handle<Game::PlayerProfile> m_Profile;
};

// Exact float equality is enough here, as the expected components are only 0 and 1. Alpha counts
// as well.
bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST_F(OfferBalanceLabelTest, EachRefreshWritesTheBalanceInWhiteOrRedAndSection4)
{
    const Color white(1, 1, 1, 1), red(1, 0, 0, 1);
    const struct
    {
        // The balance shown is start + amount: 5 and -5 give 0 in red, 3 and -10 give -7 in white,
        // so red goes with exactly 0 and not with a debt. An amount of 0 still has to refresh the
        // label.
        int32_t start, amount;
        const char* shown;
        Color color;
    } kCases[] = {
        {0, 0, "0", red},
        {0, 5, "5", white},
        {12, 0, "12", white},
        {5, -5, "0", red},
        {3, -10, "-7", white}, // the shop's own change allows a debt
    };
    for (bool balance : {false, true})
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(std::string(balance ? "balance " : "offer ") + c.shown);
            GameState::Statics().profile->currency = c.start;
            // Drops what the case before wrote, so that GetInt below finds the key only if this
            // refresh has set it.
            Game::SaveStore::Remove("currency"_s);
            // With a font and a material of its own, as the scene's label.
            Ref<KeltoEngine::GUIText> label = MakeText("Balance");
            label->set_font(Wrap<KeltoEngine::Font>(NewLayoutTestFont()));
            label->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial("Balance")));
            Ref<KeltoEngine::GameObject> holder = New<KeltoEngine::GameObject>("Screen"_s);
            // On an inactive object AddComponent does not wake the screen, so the label's text and
            // colour come from AddToBalance alone.
            holder->SetActive(false);
            if (balance)
            {
                Ref<Game::BalanceScreen> screen = holder->AddComponent<Game::BalanceScreen>();
                screen->balanceText = label;
                screen->AddToBalance(c.amount);
            }
            else
            {
                Ref<Game::OfferScreen> screen = holder->AddComponent<Game::OfferScreen>();
                screen->balanceText = label;
                screen->AddToBalance(c.amount);
            }
            EXPECT_EQ(label->get_text()->ToUtf8(), c.shown);
            EXPECT_TRUE(SameColor(label->get_material()->get_color(), c.color));
            // The fallback -100 equals none of the expected sums (0, 5, 12, 0, -7), so a missing
            // key fails the check even when the sum is 0.
            EXPECT_EQ(Game::SaveStore::GetInt("currency"_s, -100), c.start + c.amount) << "section 4 handed over";
        }
    }
}
} // namespace
} // namespace ToolkitTest
