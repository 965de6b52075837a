/*
 * Builds the launch splash from what the bundle declares and the device reports, keeps it turned
 * the right way, and takes it down again. ShowSplash creates the controller, whose Create works
 * out the settings, makes the splash view, puts it in the window and orients it; rotation
 * callbacks later refresh either the image or the turn, depending on those settings. View,
 * controller, indicator and settings live in file-level statics, which the Instance functions and
 * GetSplashSettings expose. The OS version flags must be set before ShowSplash, because Create and
 * the code it calls read them.
 */
#include "Classes/SplashScreen.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/DisplayConnection.h"
#include "Classes/OrientationSupport.h"
#include "Classes/ShellState.h"

#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/Window.h"

#include <cmath>
#include <cstdio>

namespace
{
std::shared_ptr<SplashScreen> s_Splash;
std::shared_ptr<SplashScreenController> s_SplashController;
std::shared_ptr<ActivityIndicator> s_Indicator;
// Overwritten by each Create and left alone by HideSplash, so the settings stay readable after the
// splash is gone.
SplashSettings s_SplashSettings;

// Tests both sides, so a 414x736 screen matches 736 whether its bounds are reported upright or
// turned.
bool HasSide(ShellKit::Size bounds, double side) { return bounds.width == side || bounds.height == side; }

ShellKit::Size MainBounds() { return ShellKit::Screen::Main()->GetBounds().size; }

double MainScale() { return ShellKit::Screen::Main()->GetScale(); }
} // namespace

int GetUserInterfaceIdiom() { return int(ShellKit::GetDeviceProfile().idiom); }

SplashSettings ComputeSplashSettings(const std::vector<std::string>& supportedOrientations, int idiom,
                                     ShellKit::Size bounds, bool os8Plus, const char* launchStoryboardName)
{
    SplashSettings s;
    // Flags are only ever switched on here, so order and repeats in the list don't matter, and
    // unknown names are ignored. An empty list leaves all four false.
    for (const std::string& name : supportedOrientations)
    {
        s.plistPortrait |= name == "UIInterfaceOrientationPortrait";
        s.plistPortraitUpsideDown |= name == "UIInterfaceOrientationPortraitUpsideDown";
        s.plistLandscapeRight |= name == "UIInterfaceOrientationLandscapeRight";
        s.plistLandscapeLeft |= name == "UIInterfaceOrientationLandscapeLeft";
    }
    s.orientationSpecificSplash = idiom != 0 || HasSide(bounds, 736);
    // The null test must precede the std::string construction, which may not be given a null
    // pointer.
    s.useLaunchScreenNib = os8Plus && launchStoryboardName && std::string(launchStoryboardName) == "LaunchScreen" &&
                           idiom == 0;
    // 3 only for an interface file in an application that declares no portrait at all; an image
    // splash is held in 1 even when only landscape is declared.
    s.splashFixedOrientation = s.useLaunchScreenNib && !s.plistPortrait && !s.plistPortraitUpsideDown ? 3 : 1;
    // A splash that cannot follow rotations gives up landscape once any portrait is declared: a
    // 320x568 phone declaring Portrait and LandscapeLeft keeps only Portrait.
    if (!s.orientationSpecificSplash && (s.plistPortrait || s.plistPortraitUpsideDown))
        s.plistLandscapeRight = s.plistLandscapeLeft = false;
    // Where landscape survives the rule above, the interface file keeps one landscape side. A
    // 736-point phone declaring all four ends with both portraits and LandscapeRight.
    if (s.useLaunchScreenNib && s.plistLandscapeRight)
        s.plistLandscapeLeft = false;
    return s;
}

const char* LaunchImageScaleSuffix(double scale, double maximum)
{
    // The maximum caps the scale before the suffix is picked: scale 3 with maximum 2 gives "@2x",
    // and so does scale 1.5.
    const double m = scale < maximum ? scale : maximum;
    return m <= 1 ? "" : m <= 2 ? "@2x" : "@3x";
}

std::string LaunchImageName(const SplashSettings& settings, int orientation, int idiom, double scale,
                            ShellKit::Size bounds, bool os7Plus)
{
    const char* orientationSuffix = "";
    if (settings.orientationSpecificSplash)
    {
        const bool portrait = settings.plistPortrait || settings.plistPortraitUpsideDown;
        const bool landscape = settings.plistLandscapeRight || settings.plistLandscapeLeft;
        // An orientation the application doesn't declare falls back to one it does, portrait
        // first: orientation 3 with only portrait declared gives "-Portrait". With nothing
        // declared the result is "-Landscape".
        if ((orientation == 1 || orientation == 2) && portrait)
            orientationSuffix = "-Portrait";
        else if ((orientation == 3 || orientation == 4) && landscape)
            orientationSuffix = "-Landscape";
        else
            orientationSuffix = portrait ? "-Portrait" : "-Landscape";
    }
    char name[128];
    if (idiom != 0)
    {
        // Here the name has no size part and the scale stops at 2, for example
        // "LaunchImage-700-Landscape@2x~ipad".
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", os7Plus ? "-700" : "", orientationSuffix,
                      LaunchImageScaleSuffix(scale, 2));
        return name;
    }
    const char* variant = os7Plus ? "-700" : "";
    const char* size = "";
    const char* scaleSuffix = LaunchImageScaleSuffix(scale, 3);
    // The screen's size can override the OS variant. At scale 2 with os7Plus, 320x568 gives
    // "LaunchImage-700-568h@2x" and 375x667 gives "LaunchImage-800-667h@2x"; 320x480 matches no
    // size and gives "LaunchImage-700@2x".
    if (HasSide(bounds, 568))
        size = "-568h";
    else if (HasSide(bounds, 667))
    {
        size = "-667h";
        variant = "-800";
        // The 667 image is never asked for as "@3x", even when the screen reports scale 3.
        if (scale > 2.0)
            scaleSuffix = "@2x";
    }
    else if (HasSide(bounds, 736))
    {
        size = "-736h";
        variant = "-800";
    }
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", variant, orientationSuffix, size, scaleSuffix);
    return name;
}

ShellKit::AffineTransform TransformForOrientation(int orientation)
{
    switch (orientation)
    {
    case 2:
        return ShellKit::AffineTransform::Rotation(M_PI);
    case 3:
        return ShellKit::AffineTransform::Rotation(M_PI / 2);
    case 4:
        return ShellKit::AffineTransform::Rotation(-M_PI / 2);
    // Orientation 1 and any code outside 2 to 4 mean no turn.
    default:
        return ShellKit::AffineTransform::Identity();
    }
}

ShellKit::AffineTransform TransformBetweenOrientations(int from, int to)
{
    // Undoes the turn of from, then applies that of to. From 3 to 1 this is a quarter turn back;
    // equal orientations cancel to the identity.
    return TransformForOrientation(from).Invert().Concat(TransformForOrientation(to));
}

void OrientView(ShellKit::ViewController* controller, ShellKit::View* view, int orientation)
{
    const int current = ConvertToScreenOrientation(controller->GetInterfaceOrientation());
    // From OS 8 the window's coordinates turn with the interface, so only the difference from the
    // current orientation is applied; before that the full turn is needed.
    const ShellKit::AffineTransform t =
        osVersion8Plus ? TransformBetweenOrientations(current, orientation) : TransformForOrientation(orientation);
    // The change from the view's present transform to the new one, so it must be taken before
    // SetTransform. Calling again with the same t gives the identity and leaves the size as it is.
    const ShellKit::AffineTransform m = view->GetTransform().Invert().Concat(t);
    const ShellKit::Size size = view->GetBounds().size;
    // Maps the size through the change. A quarter turn of 320x480 gives -480 and 320, and the
    // absolute values below make that bounds of 480x320.
    const double sx = m.a * size.width + m.c * size.height;
    const double sy = m.b * size.width + m.d * size.height;
    view->SetTransform(t);
    view->SetBounds(ShellKit::MakeRect(0, 0, std::fabs(sx), std::fabs(sy)));
}

SplashScreen* SplashScreen::Instance() { return s_Splash.get(); }

void SplashScreen::UpdateOrientation(int orientation)
{
    const SplashSettings& settings = s_SplashSettings;
    if (settings.useLaunchScreenNib)
    {
        // The interface file's view doesn't depend on the orientation, so later calls leave the
        // existing one in place.
        if (m_XibView)
            return;
        // The interface file's first object: a plain view filling the splash.
        m_XibView = std::make_shared<ShellKit::View>(GetBounds());
        AddSubview(m_XibView);
        return;
    }
    m_ImageName = LaunchImageName(settings, orientation, GetUserInterfaceIdiom(), MainScale(), MainBounds(),
                                  osVersion7Plus);
    m_HasImage = !ShellKit::Bundle::Main().PathForResource(m_ImageName, "png").empty();
    if (m_ImageView)
        UnloadImage();
    else
    {
        m_ImageView = std::make_shared<ShellKit::View>(GetBounds());
        AddSubview(m_ImageView);
    }
}

void SplashScreen::UnloadImage() { m_HasImage = false; }

void SplashScreen::LayoutSubviews()
{
    // Settings choose one kind of content per splash, so at most one of these views exists.
    if (m_XibView)
        m_XibView->SetFrame(GetBounds());
    else if (m_ImageView)
        m_ImageView->SetFrame(GetBounds());
}

// Detaches each subview before dropping this object's reference to it. Either may be missing, so
// it can be called before UpdateOrientation or twice.
void SplashScreen::FreeSubviews()
{
    if (m_ImageView)
        m_ImageView->RemoveFromSuperview();
    UnloadImage();
    m_ImageView.reset();
    if (m_XibView)
        m_XibView->RemoveFromSuperview();
    m_XibView.reset();
}

SplashScreenController* SplashScreenController::Instance() { return s_SplashController.get(); }

void SplashScreenController::Create(ShellKit::Window* window)
{
    // Without the key the list stays empty, so no orientation counts as declared.
    std::vector<std::string> orientations;
    if (const ShellKit::PropertyValue* list =
            ShellKit::Bundle::Main().ObjectForInfoKey("UISupportedInterfaceOrientations"))
        for (size_t i = 0; i < list->Count(); ++i)
            orientations.push_back(list->At(i).AsString());
    s_SplashSettings = ComputeSplashSettings(orientations, GetUserInterfaceIdiom(), MainBounds(), osVersion8Plus,
                                             EngineGetLaunchStoryboardName());

    s_Splash = std::make_shared<SplashScreen>(ShellKit::Screen::Main()->GetBounds());
    s_Splash->SetContentScaleFactor(MainScale());
    if (s_SplashSettings.orientationSpecificSplash)
    {
        s_Splash->SetAutoresizingMask(ShellKit::kAutoresizingFlexibleWidth | ShellKit::kAutoresizingFlexibleHeight);
        s_Splash->SetAutoresizesSubviews(true);
    }
    SetView(s_Splash);
    SetWantsFullScreenLayout(true);
    // Without a window the splash is still built and oriented, just not attached.
    if (window)
    {
        window->AddSubview(s_Splash);
        // Hands over the shared static rather than this, so ShowSplash must have stored the
        // controller before calling Create.
        window->SetRootViewController(s_SplashController);
        window->BringSubviewToFront(s_Splash.get());
    }
    int orientation = ConvertToScreenOrientation(GetInterfaceOrientation());
    s_Splash->UpdateOrientation(orientation);
    // The image was picked for the real orientation; only the turn uses the fixed one.
    if (!s_SplashSettings.orientationSpecificSplash)
        orientation = s_SplashSettings.splashFixedOrientation;
    OrientView(this, s_Splash.get(), orientation);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    // Only an orientation-specific splash changes its image, and it does so before the turn. The
    // other kind is handled after it, in DidRotateFromInterfaceOrientation.
    if (s_SplashSettings.orientationSpecificSplash && s_Splash)
        s_Splash->UpdateOrientation(ConvertToScreenOrientation(orientation));
    ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    // A fixed splash must be turned again, since OrientView may measure the turn from the
    // controller's current orientation.
    if (!s_SplashSettings.orientationSpecificSplash && s_Splash)
        OrientView(this, s_Splash.get(), s_SplashSettings.splashFixedOrientation);
    ViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

unsigned SplashScreenController::SupportedInterfaceOrientations() const
{
    const SplashSettings& s = s_SplashSettings;
    // Each bit is 1 shifted by the interface orientation's number, so Portrait (1) and
    // LandscapeRight (3) give 2 + 8 = 10.
    return (s.plistPortrait ? 2u : 0u) + (s.plistPortraitUpsideDown ? 4u : 0u) + (s.plistLandscapeRight ? 8u : 0u) +
           (s.plistLandscapeLeft ? 16u : 0u);
}

bool SplashScreenController::ShouldAutorotateToInterfaceOrientation(int orientation) const
{
    // Before OS 6 the system asks about one orientation at a time, so the flags behind the mask
    // above are consulted singly.
    if (osVersion6Plus)
        return ViewController::ShouldAutorotateToInterfaceOrientation(orientation);
    const SplashSettings& s = s_SplashSettings;
    switch (orientation)
    {
    case 1:
        return s.plistPortrait;
    case 2:
        return s.plistPortraitUpsideDown;
    case 3:
        return s.plistLandscapeRight;
    case 4:
        return s.plistLandscapeLeft;
    default:
        return false;
    }
}

bool SplashScreenController::PrefersStatusBarHidden() const { return RuntimePrefersStatusBarHidden(); }

int SplashScreenController::PreferredStatusBarStyle() const { return RuntimePreferredStatusBarStyle(); }

ActivityIndicator* ActivityIndicator::Instance() { return s_Indicator.get(); }

void ActivityIndicator::Show(ShellKit::View* parent)
{
    // The parent is kept as a plain pointer for LayoutSubviews and must outlive its use there.
    m_Parent = parent;
    if (parent)
        parent->AddSubview(shared_from_this());
    m_Animating = true;
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent)
    {
        const ShellKit::Rect bounds = m_Parent->GetBounds();
        // Half the parent's bounds, so a 320x480 parent centres it at 160, 240.
        SetCenter(ShellKit::Point{bounds.size.width / 2, bounds.size.height / 2});
    }
}

void ShowSplash(ShellKit::Window* window)
{
    // Stored before Create runs, because Create passes this static to the window.
    s_SplashController = std::make_shared<SplashScreenController>();
    s_SplashController->Create(window);
}

// Detaches the splash before freeing its subviews and releasing it. A second call finds null
// pointers and does nothing. The window's root view controller is not replaced here.
void HideSplash()
{
    if (s_Splash)
    {
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
        s_Splash.reset();
    }
    s_SplashController.reset();
}

void ShowLoadingIndicator(ShellKit::View* parent, int style)
{
    // While one indicator shows, a further call keeps its parent and style; HideLoadingIndicator
    // must come first to change either.
    if (s_Indicator || style < 0)
        return;
    s_Indicator = std::make_shared<ActivityIndicator>(style);
    s_Indicator->SetContentScaleFactor(MainScale());
    s_Indicator->Show(parent);
}

void HideLoadingIndicator()
{
    if (!s_Indicator)
        return;
    s_Indicator->StopAnimating();
    s_Indicator->RemoveFromSuperview();
    s_Indicator.reset();
}

// Refers to the static itself, so a kept reference sees the values of a later Create. Before the
// first one it holds the defaults.
const SplashSettings& GetSplashSettings() { return s_SplashSettings; }
