#pragma once
// AdBannerView: a fake of the system's ad banner view. Ads do not come from a
// network: the test or the player's script tells the view to load an ad, to
// fail, or that the user tapped it (the action) and came back. The delegate
// hears each event on the main thread.
//
// Sizes: a standard banner is the parent's width by 50 points in portrait
// (32 in landscape); a medium rectangle (ad type 1) is 300 by 250.
//
// Threads: main thread only.

#include "Platform/ShellKit/View.h"

#include <string>
#include <vector>

namespace Services
{
extern const char kBannerContentSizePortrait[];
extern const char kBannerContentSizeLandscape[];

class AdBannerView;

class AdBannerViewDelegate
{
public:
    virtual ~AdBannerViewDelegate() = default;
    // Whether the ad's action may begin; willLeave: it opens another application.
    virtual bool BannerViewActionShouldBegin(AdBannerView& banner, bool willLeaveApplication) = 0;
    virtual void BannerViewActionDidFinish(AdBannerView& banner) = 0;
    virtual void BannerViewDidLoadAd(AdBannerView& banner) = 0;
    virtual void BannerViewDidFailToReceiveAd(AdBannerView& banner, const std::string& error) = 0;
};

class AdBannerView : public ShellKit::View
{
public:
    explicit AdBannerView(int adType = 0) : m_AdType(adType) {}

    // Whether banner views take an ad type (they do here).
    static bool SupportsAdTypes() { return true; }
    int GetAdType() const { return m_AdType; }

    AdBannerViewDelegate* delegate = nullptr; // not owned
    std::vector<std::string> requiredContentSizeIdentifiers;
    std::string currentContentSizeIdentifier = kBannerContentSizePortrait;

    ShellKit::Size SizeThatFits(ShellKit::Size parent) const;
    // The size of a content size identifier for a parent width.
    static ShellKit::Size SizeFromContentSizeIdentifier(const std::string& identifier, double parentWidth);

    // The scripted ad events.
    void DeliverAd();
    void FailToReceiveAd(const std::string& error);
    // The user taps the ad: true when the delegate let the action begin.
    bool TapAd(bool willLeaveApplication);
    void FinishAction();
    bool IsActionRunning() const { return m_Action; }

private:
    int m_AdType;
    bool m_Action = false;
};
} // namespace Services
