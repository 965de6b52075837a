#pragma once
// The splash screen (the launch image, or the "LaunchScreen" interface file)
// shown in the main window from launch until the game is shown, held in the
// orientation the application declares, with an optional spinning loading
// indicator in its middle. While it shows, its controller is the window's
// root view controller.
//
// Threads: main thread only.

#include "Platform/ShellKit/Geometry.h"
#include "Platform/ShellKit/View.h"
#include "Platform/ShellKit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ShellKit
{
class Window;
}

// What the application declares and the device is, for the splash.
struct SplashSettings
{
    // "UISupportedInterfaceOrientations" holds each (narrowed by the rules).
    bool plistPortrait = false;
    bool plistPortraitUpsideDown = false;
    bool plistLandscapeRight = false;
    bool plistLandscapeLeft = false;
    // The image depends on the orientation and follows rotations: not a
    // phone, or a screen 736 points high or wide.
    bool orientationSpecificSplash = false;
    // The interface file instead of an image: OS 8.0+, storyboard
    // "LaunchScreen", a phone.
    bool useLaunchScreenNib = false;
    // The ScreenOrientation the splash is held in when not orientation
    // specific.
    int splashFixedOrientation = 1;
};

// idiom 0 phone; bounds of the main screen in points.
SplashSettings ComputeSplashSettings(const std::vector<std::string>& supportedOrientations, int idiom,
                                     ShellKit::Size bounds, bool os8Plus, const char* launchStoryboardName);
// "" at most 1, "@2x" at most 2, else "@3x", of the smaller of the two.
const char* LaunchImageScaleSuffix(double scale, double maximum);
// The launch image's resource name (without ".png") for a ScreenOrientation.
std::string LaunchImageName(const SplashSettings& settings, int orientation, int idiom, double scale,
                            ShellKit::Size bounds, bool os7Plus);

// The device's idiom (0 phone).
int GetUserInterfaceIdiom();

class SplashScreen : public ShellKit::View
{
public:
    using View::View;
    static SplashScreen* Instance();

    // Picks the image (or loads the interface file once) for orientation.
    void UpdateOrientation(int orientation);
    void UnloadImage();
    void LayoutSubviews() override;
    void FreeSubviews();

    // The image shown: its name, and whether the bundle had it.
    const std::string& GetImageName() const { return m_ImageName; }
    bool HasImage() const { return m_HasImage; }
    bool ShowsInterfaceFile() const { return m_XibView != nullptr; }

private:
    std::shared_ptr<ShellKit::View> m_ImageView;
    std::shared_ptr<ShellKit::View> m_XibView;
    std::string m_ImageName;
    bool m_HasImage = false;
};

class SplashScreenController : public ShellKit::ViewController
{
public:
    static SplashScreenController* Instance();
    void Create(ShellKit::Window* window);

    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    bool ShouldAutorotate() const override { return true; }
    unsigned SupportedInterfaceOrientations() const override;
    bool ShouldAutorotateToInterfaceOrientation(int orientation) const override;
    bool PrefersStatusBarHidden() const override;
    int PreferredStatusBarStyle() const override;
};

class ActivityIndicator : public ShellKit::View
{
public:
    explicit ActivityIndicator(int style) : m_Style(style) {}
    static ActivityIndicator* Instance();
    void Show(ShellKit::View* parent);
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }
    int GetStyle() const { return m_Style; }
    // Centred in the parent.
    void LayoutSubviews() override;

private:
    ShellKit::View* m_Parent = nullptr;
    int m_Style;
    bool m_Animating = false;
};

void ShowSplash(ShellKit::Window* window);
void HideSplash();
// Nothing when one shows already or style is below 0.
void ShowLoadingIndicator(ShellKit::View* parent, int style);
void HideLoadingIndicator();
// The splash's settings of this run.
const SplashSettings& GetSplashSettings();

// Turns the view to show o while controller shows its own orientation.
void OrientView(ShellKit::ViewController* controller, ShellKit::View* view, int orientation);
ShellKit::AffineTransform TransformForOrientation(int orientation);
ShellKit::AffineTransform TransformBetweenOrientations(int from, int to);
