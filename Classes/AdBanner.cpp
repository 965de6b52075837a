/*
 * Turns ad view callbacks and main view notifications into three effects: where a banner sits,
 * whether the engine is paused and which events it is told about. The banner's setters store their
 * state and then call LayoutBannerImpl, which works out size and centre afresh, so a change must
 * be stored before the layout runs. The interstitial pauses through
 * s_InterstitialPresentationState, one value shared by all instances: Show sets it to 1, the main
 * view's disappearance to 2 and its return to 0. Both classes register callbacks that capture this
 * and withdraw them in their destructors.
 */
#include "Classes/AdBanner.h"

#include "Classes/KeltoAppController.h"
#include "Classes/KeltoView.h"
#include "Classes/OrientationSupport.h"
#include "Classes/ShellConsole.h"
#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/Screen.h"

#include <cstdio>

namespace
{
int s_InterstitialPresentationState = 0;

KeltoViewRef ViewRef(const ShellKit::View* view) { return reinterpret_cast<KeltoViewRef>(view); }

void UpdateOrientationFromRoot()
{
    if (KeltoAppController* controller = KeltoGetAppController())
        controller->UpdateOrientationFromController(KeltoGetRootViewController());
}

// The format must hold exactly one %s, which takes the error; a longer line is cut to 511
// characters.
void PrintAdError(const char* format, const std::string& error)
{
    char line[512];
    std::snprintf(line, sizeof(line), format, error.c_str());
    KeltoPrintLine(line);
}
} // namespace

KeltoADBanner::KeltoADBanner(ShellKit::View* parent, int layout, int adType)
{
    // Where ad types are not supported the view gets type 0, and IsMediumRectangle answers false
    // whatever the caller asked for.
    m_View = std::make_shared<Services::AdBannerView>(Services::AdBannerView::SupportsAdTypes() ? adType : 0);
    m_View->SetContentScaleFactor(ShellKit::Screen::Main()->GetScale());
    if (parent)
        m_View->SetBounds(parent->GetBounds());
    m_View->SetAutoresizingMask(2 | 16); // flexible width and height
    m_View->delegate = this;
    // Either direction of a pair is enough to request its size, so an identifier is added at most
    // once.
    if (EngineIsAutorotationAllowed(kKeltoAutorotatePortrait) || EngineIsAutorotationAllowed(kKeltoAutorotatePortraitUpsideDown))
        m_View->requiredContentSizeIdentifiers.push_back(Services::kBannerContentSizePortrait);
    if (EngineIsAutorotationAllowed(kKeltoAutorotateLandscapeLeft) || EngineIsAutorotationAllowed(kKeltoAutorotateLandscapeRight))
        m_View->requiredContentSizeIdentifiers.push_back(Services::kBannerContentSizeLandscape);
    m_BannerLayout = layout;
    // The first layout must find the banner not showing, so that it starts outside the parent
    // until ShowBanner(true).
    m_ShowingBanner = false;
    // Comes before the layout below, since LayoutBannerImpl does nothing for a view without a
    // superview.
    if (parent)
        parent->AddSubview(m_View);
    const ShellKit::Application* app = ShellKit::Application::Shared();
    OrientBannerImpl(app ? app->GetStatusBarOrientation() : 1);
    LayoutBannerImpl();
    ShellKit::NotificationCenter& center = ShellKit::NotificationCenter::Default();
    center.AddObserver(this, kKeltoViewWillRotate, nullptr, [this](const ShellKit::Notification&) { OrientationWillChange(); });
    center.AddObserver(this, kKeltoViewDidRotate, nullptr, [this](const ShellKit::Notification& n) {
        const KeltoView* view = static_cast<const KeltoView*>(n.object);
        OrientationDidChange(view ? view->ContentOrientation() : 1);
    });
    EngineSetViewTouchMode(ViewRef(m_View.get()), 1);
}

// m_View is shared and may outlive the banner, so its delegate is cleared too; otherwise it could
// call back into a destroyed object.
KeltoADBanner::~KeltoADBanner()
{
    ShellKit::NotificationCenter::Default().RemoveObserver(this);
    EngineRemoveViewTouchMode(ViewRef(m_View.get()));
    m_View->delegate = nullptr;
    m_View->RemoveFromSuperview();
}

bool KeltoADBanner::IsMediumRectangle() const
{
    return Services::AdBannerView::SupportsAdTypes() && m_View->GetAdType() == 1;
}

// Values 1 and 2 count as portrait and every other value, 0 included, as landscape.
void KeltoADBanner::OrientBannerImpl(int interfaceOrientation)
{
    const bool portrait = interfaceOrientation == 1 || interfaceOrientation == 2;
    m_View->currentContentSizeIdentifier = portrait ? Services::kBannerContentSizePortrait : Services::kBannerContentSizeLandscape;
}

// Returns the x of the banner's centre, hence the half widths. For a medium rectangle 300 wide in
// a parent 320 wide, layout 5 (binary 0101) has horizontal bits 1 and gives 320 - 150 = 170.
float KeltoADBanner::LayoutXImpl(const ShellKit::View& parent) const
{
    const double parentWidth = parent.GetBounds().size.width;
    const bool medium = IsMediumRectangle();
    if (m_BannerLayout == -1)
        return float(medium ? m_UserLayoutCenter.x : parentWidth / 2);
    if (!medium)
        return float(parentWidth / 2);
    const double bannerWidth = m_View->GetBounds().size.width;
    switch ((m_BannerLayout >> 2) & 3)
    {
    case 0: return float(bannerWidth / 2);
    case 1: return float(parentWidth - bannerWidth / 2);
    case 2: return float(parentWidth / 2);
    default: return float(m_UserLayoutCenter.x);
    }
}

float KeltoADBanner::LayoutYImpl(const ShellKit::View& parent) const
{
    const double parentHeight = parent.GetBounds().size.height;
    const double bannerHeight = m_View->GetBounds().size.height;
    // A banner not showing is parked below the parent: with heights 480 and 50 its centre is at
    // 530 and its top edge at 505.
    if (!m_ShowingBanner)
        return float(parentHeight + bannerHeight);
    // Must be caught before the mask: -1 & 1 is 1, which would put a standard banner at the bottom
    // instead of at the user's y.
    if (m_BannerLayout == -1)
        return float(m_UserLayoutCenter.y);
    switch (m_BannerLayout & (IsMediumRectangle() ? 3 : 1))
    {
    case 0: return float(bannerHeight / 2);
    case 1: return float(parentHeight - bannerHeight / 2);
    case 2: return float(parentHeight / 2);
    default: return float(m_UserLayoutCenter.y);
    }
}

void KeltoADBanner::LayoutBannerImpl()
{
    ShellKit::View* parent = m_View->GetSuperview();
    if (!parent)
        return;
    // The size first: the centre depends on it.
    const ShellKit::Size size = m_View->SizeThatFits(parent->GetBounds().size);
    ShellKit::Rect bounds = m_View->GetBounds();
    bounds.size = size;
    m_View->SetBounds(bounds);
    m_View->SetCenter(ShellKit::Point{LayoutXImpl(*parent), LayoutYImpl(*parent)});
    parent->SetNeedsLayout();
    parent->LayoutIfNeeded();
}

// Hiding moves the view outside the parent through LayoutYImpl. The hidden flag is cleared in both
// cases, as a rotation may have left it set.
void KeltoADBanner::ShowBanner(bool show)
{
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    LayoutBannerImpl();
}

void KeltoADBanner::LayoutBanner(int layout)
{
    m_BannerLayout = layout;
    LayoutBannerImpl();
}

// The centre is kept even if the current layout does not use it, so a later LayoutBanner(-1) picks
// it up.
void KeltoADBanner::PositionForUserLayout(ShellKit::Point center)
{
    m_UserLayoutCenter = center;
    LayoutBannerImpl();
}

void KeltoADBanner::OrientationWillChange() { m_View->SetHidden(true); }

void KeltoADBanner::OrientationDidChange(int screenOrientation)
{
    if (m_ShowingBanner)
        m_View->SetHidden(false);
    // The content size is chosen before the layout, which measures the view with SizeThatFits.
    OrientBannerImpl(ConvertToUIInterfaceOrientation(screenOrientation));
    LayoutBannerImpl();
}

bool KeltoADBanner::BannerViewActionShouldBegin(Services::AdBannerView&, bool willLeaveApplication)
{
    if (!willLeaveApplication)
    {
        // Read before pausing; afterwards it would give back the ad's own pause.
        m_WasPaused = EngineIsPaused();
        m_PausedByAd = true;
        EngineSetPaused(true);
    }
    return true;
}

void KeltoADBanner::BannerViewActionDidFinish(Services::AdBannerView&)
{
    UpdateOrientationFromRoot();
    // Only an action that paused the engine gives the pause back, and only as
    // it was before.
    if (m_PausedByAd)
        EngineSetPaused(m_WasPaused);
    // Cleared so that a later action that leaves the application does not restore an outdated
    // m_WasPaused.
    m_PausedByAd = false;
    EngineNotifyBannerActionFinished();
}

void KeltoADBanner::BannerViewDidLoadAd(Services::AdBannerView&) { EngineNotifyBannerLoaded(); }

// Moves the failed banner out of the parent. A later successful load only notifies the engine, so
// it takes another ShowBanner(true) to bring the banner back.
void KeltoADBanner::BannerViewDidFailToReceiveAd(Services::AdBannerView&, const std::string& error)
{
    PrintAdError("ADBannerView error: %s\n", error);
    m_ShowingBanner = false;
    LayoutBannerImpl();
}

KeltoInterstitialAd::KeltoInterstitialAd(ShellKit::ViewController* controller, bool autoReload)
    : m_PresentController(controller), m_AutoReload(autoReload)
{
    m_Listener.viewDidDisappear = [this](const ShellKit::Notification&) { ViewDidDisappear(); };
    m_Listener.viewWillAppear = [this](const ShellKit::Notification&) { ViewWillAppear(); };
    AddMainViewListener(m_Listener);
    m_View = std::make_unique<Services::InterstitialAd>();
    m_View->delegate = this;
}

KeltoInterstitialAd::~KeltoInterstitialAd()
{
    RemoveMainViewListener(m_Listener);
    if (m_View)
        m_View->delegate = nullptr;
}

void KeltoInterstitialAd::Show()
{
    // Set before the call, so that a disappearance of the main view reported while it still runs
    // already passes the check in ViewDidDisappear.
    s_InterstitialPresentationState = 1;
    if (!m_View || !m_View->PresentFromViewController(m_PresentController))
        s_InterstitialPresentationState = 0; // nothing to present: nothing covers the game
}

void KeltoInterstitialAd::ViewDidDisappear()
{
    if (s_InterstitialPresentationState != 1)
        return;
    m_WasPaused = EngineIsPaused();
    EngineSetPaused(true);
    s_InterstitialPresentationState = 2;
}

void KeltoInterstitialAd::ViewWillAppear()
{
    // Only state 2 has a saved pause state to give back; an appearance in state 0 or 1 must not
    // touch the engine.
    if (s_InterstitialPresentationState != 2)
        return;
    EngineSetPaused(m_WasPaused);
    s_InterstitialPresentationState = 0;
}

void KeltoInterstitialAd::InterstitialAdDidLoad(Services::InterstitialAd&) { EngineNotifyInterstitialLoaded(); }

// A failed ad is replaced at once, whatever m_AutoReload says.
void KeltoInterstitialAd::InterstitialAdDidFail(Services::InterstitialAd&, const std::string& error)
{
    PrintAdError("ADInterstitialAd error: %s\n", error);
    ReloadAD();
}

void KeltoInterstitialAd::InterstitialAdDidUnload(Services::InterstitialAd&) { Closed(); }

void KeltoInterstitialAd::InterstitialAdActionDidFinish(Services::InterstitialAd&) { Closed(); }

bool KeltoInterstitialAd::InterstitialAdActionShouldBegin(Services::InterstitialAd&, bool) { return true; }

void KeltoInterstitialAd::Closed()
{
    UpdateOrientationFromRoot();
    // Replacing the ad from inside its own callback: it goes once the
    // callback has returned.
    if (m_AutoReload)
        ReloadAD();
    else
        UnloadAD();
}

// The outgoing ad loses its delegate, so it reports nothing more here, and moves to m_Retired,
// which destroys the ad retired before it. With no current ad, m_Retired stays as it is.
void KeltoInterstitialAd::UnloadAD()
{
    if (m_View)
    {
        m_View->delegate = nullptr;
        m_Retired = std::move(m_View);
    }
}

void KeltoInterstitialAd::ReloadAD()
{
    UnloadAD();
    m_View = std::make_unique<Services::InterstitialAd>();
    m_View->delegate = this;
}

int KeltoInterstitialPresentationState() { return s_InterstitialPresentationState; }
void ResetInterstitialPresentationState() { s_InterstitialPresentationState = 0; }
