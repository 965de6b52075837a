/*
 * Sizes an ad banner and passes scripted ad events on to a delegate, if one is set. A tap starts
 * an action when the delegate agrees, and m_Action remembers that until the action is finished.
 */
#include "Platform/Services/AdBannerView.h"

namespace Services
{
const char kBannerContentSizePortrait[] = "ADBannerContentSizePortrait";
const char kBannerContentSizeLandscape[] = "ADBannerContentSizeLandscape";

ShellKit::Size AdBannerView::SizeFromContentSizeIdentifier(const std::string& identifier, double parentWidth)
{
    return ShellKit::Size{parentWidth, identifier == kBannerContentSizeLandscape ? 32.0 : 50.0};
}

ShellKit::Size AdBannerView::SizeThatFits(ShellKit::Size parent) const
{
    if (m_AdType == 1)
        return ShellKit::Size{300, 250};
    return SizeFromContentSizeIdentifier(currentContentSizeIdentifier, parent.width);
}

void AdBannerView::DeliverAd()
{
    if (delegate)
        delegate->BannerViewDidLoadAd(*this);
}

void AdBannerView::FailToReceiveAd(const std::string& error)
{
    if (delegate)
        delegate->BannerViewDidFailToReceiveAd(*this, error);
}

bool AdBannerView::TapAd(bool willLeaveApplication)
{
    // Without a delegate no action begins.
    m_Action = delegate && delegate->BannerViewActionShouldBegin(*this, willLeaveApplication);
    return m_Action;
}

void AdBannerView::FinishAction()
{
    if (!m_Action)
        return;
    // Cleared before the delegate hears of it, so that it finds no action running and a nested
    // call ends at the check above.
    m_Action = false;
    if (delegate)
        delegate->BannerViewActionDidFinish(*this);
}
} // namespace Services
