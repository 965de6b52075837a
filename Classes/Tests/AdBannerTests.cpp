// System ad banners and interstitials on the services' fakes: the layout
// table, hiding on failure, and the engine's pause around an ad.
#include "Classes/AdBanner.h"

#include "Classes/Tests/ShellTestFixture.h"
#include "Platform/ShellKit/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
class AdBannerTest : public ShellTest
{
protected:
    void TearDown() override
    {
        // The presentation state is shared rather than held by one ad, so it is cleared here to
        // keep one test's interstitial out of the next.
        ResetInterstitialPresentationState();
        ShellTest::TearDown();
    }

    // Compares whole log entries, so the trailing newline of a printed line must be part of call.
    size_t Count(const std::string& call) const { return std::count(Engine().log.begin(), Engine().log.end(), call); }

    std::shared_ptr<ShellKit::View> m_Parent = std::make_shared<ShellKit::View>(ShellKit::MakeRect(0, 0, 320, 480));
};
} // namespace

TEST_F(AdBannerTest, LayoutCodePlacesTheBanner)
{
    struct Case
    {
        int adType, layout;
        bool shown;
        double x, y;
    };
    // The centres follow from a 320x480 parent. Type 0 is 50 high: 25 at the top, 480 - 25 = 455
    // at the bottom. Type 1 is 300x250: x is 150 at the left and 170 at the right, y is 125 at the
    // top and 355 at the bottom. Hidden banners sit one full height below the edge, at 530 or 730.
    // Layout -1 takes the user's point, though type 0 keeps x centred.
    const Case cases[] = {
        {0, 0, true, 160, 25},     {0, 1, true, 160, 455},    {0, 9, true, 160, 455},  {0, 6, true, 160, 25},
        {0, -1, true, 160, 100},   {0, 1, false, 160, 530},   {1, 9, true, 160, 355},  {1, 6, true, 170, 240},
        {1, 4, true, 170, 125},    {1, 0, true, 150, 125},    {1, 15, true, 50, 100},  {1, -1, true, 50, 100},
        {1, 2, false, 150, 730},
    };
    for (const Case& c : cases)
    {
        // A new banner for each case, destroyed at the end of the pass, which is what the empty
        // parent after the loop relies on.
        KeltoADBanner banner(m_Parent.get(), c.layout, c.adType);
        banner.PositionForUserLayout(ShellKit::Point{50, 100});
        banner.ShowBanner(c.shown);
        const ShellKit::Point center = banner.GetView().GetCenter();
        EXPECT_EQ(center.x, c.x) << "type " << c.adType << " layout " << c.layout << " shown " << c.shown;
        EXPECT_EQ(center.y, c.y) << "type " << c.adType << " layout " << c.layout << " shown " << c.shown;
    }
    EXPECT_TRUE(m_Parent->GetSubviews().empty()) << "each banner leaves its parent";
}

TEST_F(AdBannerTest, FailedAdMovesTheBannerOutOfSight)
{
    KeltoADBanner banner(m_Parent.get(), 0);
    EXPECT_FALSE(banner.IsAdVisible()) << "hidden until shown";
    EXPECT_EQ(banner.GetView().requiredContentSizeIdentifiers.size(), 2u);
    banner.ShowBanner(true);
    banner.GetView().DeliverAd();
    EXPECT_EQ(Count("EngineNotifyBannerLoaded"), 1u);
    banner.GetView().FailToReceiveAd("no fill");
    EXPECT_FALSE(banner.IsAdVisible());
    // A 50-high banner centred at 530 has its top edge at 505, past the parent's 480.
    EXPECT_EQ(banner.GetView().GetCenter().y, 480 + 50) << "wholly below the parent";
    EXPECT_EQ(Count("ADBannerView error: no fill\n"), 1u);
    banner.GetView().DeliverAd();
    EXPECT_FALSE(banner.IsAdVisible()) << "back only when shown again";

    banner.OrientationWillChange();
    EXPECT_TRUE(banner.GetView().IsHidden());
    // Orientation 3 must still select the landscape size on a hidden banner, so that it fits when
    // it is shown later.
    banner.OrientationDidChange(3);
    EXPECT_TRUE(banner.GetView().IsHidden()) << "not shown: stays hidden after the rotation";
    EXPECT_EQ(banner.GetView().currentContentSizeIdentifier, Services::kBannerContentSizeLandscape);
}

TEST_F(AdBannerTest, AnAdInsideTheApplicationPausesAndGivesThePauseBack)
{
    StartGame();
    KeltoADBanner banner(m_Parent.get(), 1);
    // The argument says whether the tap leaves the application; only an ad that stays inside
    // covers the game and needs the pause.
    ASSERT_TRUE(banner.GetView().TapAd(true));
    EXPECT_EQ(Count("EngineSetPaused(true)"), 0u) << "leaving the application pauses nothing here";
    banner.GetView().FinishAction();
    EXPECT_EQ(Count("EngineSetPaused(false)"), 0u);
    EXPECT_EQ(Count("EngineNotifyBannerActionFinished"), 1u);

    ASSERT_TRUE(banner.GetView().TapAd(false));
    EXPECT_TRUE(EngineIsPaused());
    banner.GetView().FinishAction();
    EXPECT_FALSE(EngineIsPaused());

    // The banner must tell its own pause from one already in force, or finishing the ad would
    // resume a game that had paused itself.
    EngineSetPaused(true); // the game paused itself before the ad
    banner.GetView().TapAd(false);
    banner.GetView().FinishAction();
    EXPECT_TRUE(EngineIsPaused()) << "an ad does not unpause a paused game";
}

TEST_F(AdBannerTest, InterstitialPausesWhileItCoversTheGame)
{
    StartGame();
    KeltoInterstitialAd ad(KeltoGetRootViewController(), true);
    // After Close this pointer is only compared, not followed, since the ad replaces its view by
    // then.
    Services::InterstitialAd* first = ad.GetView();
    ASSERT_NE(first, nullptr);
    first->DeliverAd();
    EXPECT_EQ(Count("EngineNotifyInterstitialLoaded"), 1u);
    ad.Show();
    EXPECT_EQ(KeltoInterstitialPresentationState(), 2);
    EXPECT_TRUE(EngineIsPaused());
    first->Close();
    EXPECT_EQ(KeltoInterstitialPresentationState(), 0);
    EXPECT_FALSE(EngineIsPaused());
    ASSERT_NE(ad.GetView(), nullptr);
    EXPECT_NE(ad.GetView(), first) << "reloaded after it closed";
    EXPECT_FALSE(ad.GetView()->IsLoaded());

    // The replacement has not received an ad yet, so Show must leave the presentation state at 0.
    ad.Show();
    EXPECT_EQ(KeltoInterstitialPresentationState(), 0) << "nothing loaded, nothing covers the game";
    ad.GetView()->Fail("throttled");
    EXPECT_EQ(Count("ADInterstitialAd error: throttled\n"), 1u);

    // With false as the second argument nothing is reloaded, so unloading leaves no view at all.
    KeltoInterstitialAd once(KeltoGetRootViewController(), false);
    once.GetView()->DeliverAd();
    once.GetView()->Unload();
    EXPECT_EQ(once.GetView(), nullptr) << "unloaded without auto reload";
}
