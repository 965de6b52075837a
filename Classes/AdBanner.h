#pragma once
// System ad banners and interstitials: KeltoADBanner places a banner view on
// a parent view by a layout code or a script-given centre, follows the main
// view's rotations and pauses the engine while the user looks at an ad that
// stays inside the application; KeltoInterstitialAd presents a full-screen
// ad, pauses the engine while it covers the game and reloads or unloads it
// afterwards. Both report their events to the engine.
//
// Layout code: -1 manual (the centre is the user's); otherwise bits 0-1 are
// vertical (0 top, 1 bottom, 2 centre, 3 the user's y) and bits 2-3
// horizontal (0 left, 1 right, 2 centre, 3 the user's x). A standard banner
// uses only bit 0 and is always centred horizontally; the full set applies
// to the medium rectangle (ad type 1).
//
// Closing an ad restores the engine's pause state from before the ad (a
// game paused on its own stays paused).
//
// Threads: main thread only.

#include "Classes/MainViewListeners.h"

#include "Platform/Services/AdBannerView.h"
#include "Platform/Services/InterstitialAd.h"

#include <memory>

namespace ShellKit
{
class View;
class ViewController;
} // namespace ShellKit

class KeltoADBanner : public Services::AdBannerViewDelegate
{
public:
    KeltoADBanner(ShellKit::View* parent, int layout, int adType = 0);
    ~KeltoADBanner() override;
    KeltoADBanner(const KeltoADBanner&) = delete;
    KeltoADBanner& operator=(const KeltoADBanner&) = delete;

    Services::AdBannerView& GetView() const { return *m_View; }
    bool IsAdVisible() const { return m_ShowingBanner; }

    void ShowBanner(bool show);
    void LayoutBanner(int layout);
    void PositionForUserLayout(ShellKit::Point center);
    void OrientationWillChange();
    void OrientationDidChange(int screenOrientation);
    float LayoutXImpl(const ShellKit::View& parent) const;
    float LayoutYImpl(const ShellKit::View& parent) const;
    void LayoutBannerImpl();
    void OrientBannerImpl(int interfaceOrientation);

    bool BannerViewActionShouldBegin(Services::AdBannerView& banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(Services::AdBannerView& banner) override;
    void BannerViewDidLoadAd(Services::AdBannerView& banner) override;
    void BannerViewDidFailToReceiveAd(Services::AdBannerView& banner, const std::string& error) override;

private:
    bool IsMediumRectangle() const;

    std::shared_ptr<Services::AdBannerView> m_View;
    ShellKit::Point m_UserLayoutCenter{0, 0};
    int m_BannerLayout = 0;
    bool m_ShowingBanner = false;
    bool m_PausedByAd = false;
    bool m_WasPaused = false;
};

class KeltoInterstitialAd : public Services::InterstitialAdDelegate
{
public:
    KeltoInterstitialAd(ShellKit::ViewController* controller, bool autoReload);
    ~KeltoInterstitialAd() override;
    KeltoInterstitialAd(const KeltoInterstitialAd&) = delete;
    KeltoInterstitialAd& operator=(const KeltoInterstitialAd&) = delete;

    // Null after UnloadAD until ReloadAD.
    Services::InterstitialAd* GetView() const { return m_View.get(); }
    void Show();
    void UnloadAD();
    void ReloadAD();
    void ViewDidDisappear();
    void ViewWillAppear();

    void InterstitialAdDidLoad(Services::InterstitialAd& ad) override;
    void InterstitialAdDidFail(Services::InterstitialAd& ad, const std::string& error) override;
    void InterstitialAdDidUnload(Services::InterstitialAd& ad) override;
    void InterstitialAdActionDidFinish(Services::InterstitialAd& ad) override;
    bool InterstitialAdActionShouldBegin(Services::InterstitialAd& ad, bool willLeaveApplication) override;

private:
    void Closed();

    std::unique_ptr<Services::InterstitialAd> m_View;
    // The ad last let go; kept until the next one goes, since it may be the
    // one whose callback is running.
    std::unique_ptr<Services::InterstitialAd> m_Retired;
    ShellKit::ViewController* m_PresentController; // not owned
    bool m_AutoReload;
    bool m_WasPaused = false;
    MainViewListener m_Listener;
};

// 0 idle, 1 presenting, 2 the main view is gone behind the ad and the engine
// paused.
int KeltoInterstitialPresentationState();
// Tests.
void ResetInterstitialPresentationState();
