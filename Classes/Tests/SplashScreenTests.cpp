// The splash screen: the launch-image name for each device, the orientation
// settings an application's declarations give, the loading indicator, and
// the splash's place in the window until the game shows.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/KeltoView.h"
#include "Classes/SplashScreen.h"

#include "Platform/ShellKit/Window.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace
{
// Declared orientations as an application's property list spells them. The cases below hold
// pointers to these lists, so they must outlive the tables.
const std::vector<std::string> kPortraitOnly = {"UIInterfaceOrientationPortrait"};
const std::vector<std::string> kLandscapeOnly = {"UIInterfaceOrientationLandscapeRight",
                                                 "UIInterfaceOrientationLandscapeLeft"};
const std::vector<std::string> kAll = {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                                       "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};
} // namespace

// Each row goes through both steps the splash uses: the declarations become settings, then the
// settings, device and current orientation become a file name.
TEST(SplashScreen, LaunchImageNameFollowsTheDevice)
{
    struct Case
    {
        const char* expected;
        int idiom;
        double width, height, scale;
        bool os7, os8;
        // The declared list narrows what the current orientation may ask for: the tablet row
        // declaring portrait only expects Portrait although its orientation is 3.
        const std::vector<std::string>* orientations;
        int orientation;
    };
    // Idiom 1 marks the tablet rows, whose names end in ~ipad. The scale in the name is capped by
    // the kind of image: 375x667 at scale 3 still asks for @2x, as does the tablet at scale 3,
    // while the 736-point phone gets @3x. The last row has its bounds turned, 568x320, and still
    // finds the 568h image.
    const Case kCases[] = {
        {"LaunchImage-700-568h@2x", 0, 320, 568, 2, true, true, &kPortraitOnly, 1},
        {"LaunchImage-800-667h@2x", 0, 375, 667, 2, true, true, &kPortraitOnly, 1},
        {"LaunchImage-800-667h@2x", 0, 375, 667, 3, true, true, &kPortraitOnly, 1},
        {"LaunchImage-800-Portrait-736h@3x", 0, 414, 736, 3, true, true, &kAll, 1},
        {"LaunchImage-800-Landscape-736h@3x", 0, 736, 414, 3, true, true, &kAll, 3},
        {"LaunchImage-700-Landscape@2x~ipad", 1, 768, 1024, 2, true, true, &kAll, 4},
        {"LaunchImage-700-Portrait@2x~ipad", 1, 768, 1024, 3, true, true, &kAll, 2},
        {"LaunchImage-Portrait~ipad", 1, 768, 1024, 1, false, false, &kPortraitOnly, 3},
        {"LaunchImage-700@2x", 0, 320, 480, 2, true, false, &kPortraitOnly, 1},
        {"LaunchImage", 0, 320, 480, 1, false, false, &kPortraitOnly, 1},
        {"LaunchImage-568h@2x", 0, 568, 320, 2, false, false, &kLandscapeOnly, 3},
    };
    // The same bounds go to both calls, because the settings and the name each depend on the
    // screen size. No launch storyboard is given, so these rows cover image names alone.
    for (const Case& test : kCases)
    {
        const ShellKit::Size bounds{test.width, test.height};
        const SplashSettings settings = ComputeSplashSettings(*test.orientations, test.idiom, bounds, test.os8, nullptr);
        EXPECT_EQ(LaunchImageName(settings, test.orientation, test.idiom, test.scale, bounds, test.os7), test.expected);
    }
    // An empty declaration leaves every orientation flag false, so orientation 1 does not bring
    // Portrait into the name.
    const SplashSettings none = ComputeSplashSettings({}, 1, ShellKit::Size{768, 1024}, true, nullptr);
    EXPECT_EQ(LaunchImageName(none, 1, 1, 2, ShellKit::Size{768, 1024}, true), "LaunchImage-700-Landscape@2x~ipad")
        << "with no declared orientation an orientation-specific name says Landscape";
}

// Checks which declared orientations survive for the splash, whether a launch screen nib is used,
// and which orientation the splash is fixed to. The result depends on the idiom, the screen size
// and the storyboard together.
TEST(SplashScreen, DeclaredOrientationsAreNarrowedForTheSplash)
{
    struct Case
    {
        const char* what;
        const std::vector<std::string>* orientations;
        int idiom;
        double width, height;
        // Null stands for no launch storyboard. Giving one turns nib on in the phone rows but not
        // in the tablet row.
        const char* storyboard;
        // A flag can only be true for an orientation the row declares: the 736-point phone keeps
        // all it was given, yet upsideDown is false because its list lacks it.
        bool portrait, upsideDown, landscapeRight, landscapeLeft, nib;
        int fixed;
    };
    const std::vector<std::string> kNone;
    const std::vector<std::string> kPortraitAndLandscape = {"UIInterfaceOrientationPortrait",
                                                            "UIInterfaceOrientationLandscapeRight",
                                                            "UIInterfaceOrientationLandscapeLeft"};
    // With a storyboard the phone keeps one family of orientations. All four declared leave
    // portrait and upside down, fixed at 1; the landscape pair leaves landscape right alone, fixed
    // at 3.
    const Case kCases[] = {
        {"nothing declared", &kNone, 0, 375, 667, nullptr, false, false, false, false, false, 1},
        {"a phone keeps portrait only", &kPortraitAndLandscape, 0, 375, 667, nullptr, true, false, false, false, false,
         1},
        {"a 736-point phone keeps all", &kPortraitAndLandscape, 0, 414, 736, nullptr, true, false, true, true, false, 1},
        {"a tablet keeps all", &kAll, 1, 768, 1024, "LaunchScreen", true, true, true, true, false, 1},
        {"a landscape launch screen drops landscape left", &kLandscapeOnly, 0, 375, 667, "LaunchScreen", false, false,
         true, false, true, 3},
        {"a portrait launch screen", &kAll, 0, 375, 667, "LaunchScreen", true, true, false, false, true, 1},
    };
    // The OS 8 flag is true for every row, so the differences come from the columns of the table.
    // The row's text is printed with a failure, since the line number is the same for all rows.
    for (const Case& test : kCases)
    {
        const SplashSettings s = ComputeSplashSettings(*test.orientations, test.idiom,
                                                       ShellKit::Size{test.width, test.height}, true, test.storyboard);
        EXPECT_EQ(s.plistPortrait, test.portrait) << test.what;
        EXPECT_EQ(s.plistPortraitUpsideDown, test.upsideDown) << test.what;
        EXPECT_EQ(s.plistLandscapeRight, test.landscapeRight) << test.what;
        EXPECT_EQ(s.plistLandscapeLeft, test.landscapeLeft) << test.what;
        EXPECT_EQ(s.useLaunchScreenNib, test.nib) << test.what;
        EXPECT_EQ(s.splashFixedOrientation, test.fixed) << test.what;
    }
}

// The second argument of the suffix is an upper limit: scale 3 with limit 2 gives @2x, and scale 1
// gives no suffix whatever the limit.
TEST(SplashScreen, ScaleSuffixAndOrientationTransforms)
{
    EXPECT_STREQ(LaunchImageScaleSuffix(1, 3), "");
    EXPECT_STREQ(LaunchImageScaleSuffix(2, 3), "@2x");
    EXPECT_STREQ(LaunchImageScaleSuffix(3, 3), "@3x");
    EXPECT_STREQ(LaunchImageScaleSuffix(3, 2), "@2x");
    EXPECT_TRUE(TransformForOrientation(1).IsIdentity());
    // For a rotation, a is the cosine and b the sine of the angle. From 1 to 3 is a quarter turn,
    // so b is 1; from 3 to 4 is a half turn, so a is -1. The tolerance takes up floating-point
    // rounding.
    const ShellKit::AffineTransform quarter = TransformBetweenOrientations(1, 3);
    EXPECT_NEAR(quarter.b, 1, 1e-12);
    EXPECT_NEAR(TransformBetweenOrientations(3, 3).a, 1, 1e-12);
    EXPECT_NEAR(TransformBetweenOrientations(3, 4).a, -1, 1e-12);
}

// The indicator is a single instance reached through a static accessor, so a second request must
// find the first one instead of adding another subview.
TEST(SplashScreen, OneLoadingIndicatorAtMostAndNoneForANegativeStyle)
{
    auto parent = std::make_shared<ShellKit::View>(ShellKit::MakeRect(0, 0, 40, 20));
    ShowLoadingIndicator(parent.get(), -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    ShowLoadingIndicator(parent.get(), 2);
    ActivityIndicator* first = ActivityIndicator::Instance();
    ASSERT_NE(first, nullptr);
    // A different style while one is showing changes neither the instance nor the number of
    // subviews.
    ShowLoadingIndicator(parent.get(), 1);
    EXPECT_EQ(ActivityIndicator::Instance(), first);
    EXPECT_EQ(parent->GetSubviews().size(), 1u);
    EXPECT_TRUE(first->IsAnimating());
    // Layout is called by hand because no run loop drives this view. The centre of the 40x20
    // parent is 20, 10.
    first->LayoutSubviews();
    EXPECT_EQ(first->GetCenter().x, 20);
    EXPECT_EQ(first->GetCenter().y, 10);
    // Hiding must also take the indicator out of its parent; first is not to be used after this.
    HideLoadingIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(parent->GetSubviews().empty());
}

// Follows the hand-over of the window from the splash controller to the game's root controller,
// looked at once before and once after the first activation.
TEST_F(ShellTest, SplashHoldsTheWindowUntilTheGameShows)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    Launch();
    ASSERT_NE(SplashScreenController::Instance(), nullptr);
    // Launch only queues the activation, so this is the state before StartKelto has run.
    EXPECT_EQ(Controller().GetWindow()->GetRootViewController(), SplashScreenController::Instance());
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->GetImageName(), "LaunchImage-700") << "the fixture's 16x24 screen at scale 1";
    EXPECT_FALSE(SplashScreen::Instance()->HasImage()) << "the bundle has no launch images";
    EXPECT_EQ(Controller().GetKeltoView()->GetWindow(), nullptr) << "the main view waits for the game";
    // Runs the queued activation without moving the clock; the splash must be gone by the time the
    // game view is shown.
    RunPending();
    ASSERT_TRUE(gameViewShown);
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_EQ(Controller().GetWindow()->GetRootViewController(), Controller().GetRootViewController());
}
