// The state's banner gate over the in-process ads: the state's own switch
// comes before the controller's, and the look-ups by the banner's name
// remove only the banner found and otherwise change nothing.
#include "Game/SceneUtilities/Ads/Tests/AdsTestFixture.h"

#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"

namespace AdsTest
{
namespace
{
using Game::BannerAdController;
using Game::GameState;
using KeltoEngine::GameObject;

// Checks that GameState makes a banner only when both ad switches are on, and that destroying by
// name takes one banner at a time. The tests set the two static switches, create banners through
// GameState and count the live controllers. Since the statics outlive a test, the fixture puts
// them back afterwards.
class BannerGateTest : public AdsFixture
{
protected:
    void SetUp() override
    {
        AdsFixture::SetUp();
        // The factory adds the controller by class name, which the engine
        // knows once a controller was added by its type.
        Ref<GameObject> known = New<GameObject>("Known"_s);
        known->AddComponent<BannerAdController>();
        // The helper object must be gone before a test starts, or its controller would be included
        // in Banners().
        KeltoEngine::Object::DestroyImmediate(known);
        m_Ads = GameState::Statics().adsEnabled;
        m_Language = GameState::Statics().languageIndex;
    }
    void TearDown() override
    {
        GameState::Statics().adsEnabled = m_Ads;
        GameState::Statics().languageIndex = m_Language;
        BannerAdController::Statics().adsEnabled = false;
        AdsFixture::TearDown();
    }
    static int32_t Banners()
    {
        return KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<BannerAdController>())->Length();
    }
    static Ref<GameObject> Create() { return GameState::CreateBannerIfEnabled(4, 0, 1, 1, 2, 0.0f, 0.0f); }

private:
    bool m_Ads = false;
    int32_t m_Language = 0;
};

TEST_F(BannerGateTest, TheStatesSwitchComesFirst)
{
    struct Case
    {
        // A banner is made only for state and controller both true; either one alone is not
        // enough.
        bool state, controller, made;
    } cases[] = {{false, true, false}, {false, false, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases)
    {
        GameState::Statics().adsEnabled = c.state;
        BannerAdController::Statics().adsEnabled = c.controller;
        Ref<GameObject> banner = Create();
        EXPECT_EQ(bool(banner), c.made) << c.state << c.controller;
        EXPECT_EQ(Banners(), c.made ? 1 : 0) << c.state << c.controller;
        // A banner left over would raise the count of the next case.
        if (banner)
            KeltoEngine::Object::DestroyImmediate(banner);
    }
}

TEST_F(BannerGateTest, TheNameLookUpsRemoveOnlyTheBannerFound)
{
    GameState::DestroyBanner();
    EXPECT_EQ(Banners(), 0);

    GameState::Statics().adsEnabled = true;
    BannerAdController::Statics().adsEnabled = true;
    // Both banners come from the same factory call, so a look-up by name may return either one.
    Ref<GameObject> first = Create();
    Ref<GameObject> second = Create();
    ASSERT_EQ(Banners(), 2);
    for (int32_t language : {0, 2, 4})
    {
        GameState::Statics().languageIndex = language;
        GameState::CheckBanner();
        EXPECT_EQ(Banners(), 2) << language;
    }
    // The look-up has to happen before DestroyBanner, so that the test knows which of the two
    // should disappear.
    Ref<GameObject> found = GameObject::Find(System::String::New(BannerAdController::kObjectName));
    GameState::DestroyBanner();
    Step();
    EXPECT_FALSE(found);
    EXPECT_EQ(Banners(), 1);
    // Get() still tells which object was found after its destruction, while the bool conversion
    // tells whether an object is alive. The banner that was not found must be the live one.
    EXPECT_TRUE(first.Get() == found.Get() ? bool(second) : bool(first));
    KeltoEngine::Object::DestroyImmediate(first ? first : second);
}
} // namespace
} // namespace AdsTest
