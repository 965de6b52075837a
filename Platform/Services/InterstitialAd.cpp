/*
 * Tracks whether an ad is loaded and which view controller presents it, and tells the optional
 * delegate about changes. Closing uses up the ad, so DeliverAd must run again before the next
 * presentation.
 */
#include "Platform/Services/InterstitialAd.h"

#include "Platform/ShellKit/ViewController.h"

namespace Services
{
void InterstitialAd::DeliverAd()
{
    m_Loaded = true;
    if (delegate)
        delegate->InterstitialAdDidLoad(*this);
}

void InterstitialAd::Fail(const std::string& error)
{
    m_Loaded = false;
    if (delegate)
        delegate->InterstitialAdDidFail(*this, error);
}

void InterstitialAd::Unload()
{
    m_Loaded = false;
    if (delegate)
        delegate->InterstitialAdDidUnload(*this);
}

bool InterstitialAd::PresentFromViewController(ShellKit::ViewController* controller)
{
    // A presenter already set means the ad is showing, so a second request is refused.
    if (!m_Loaded || !controller || m_Presenter)
        return false;
    m_Presenter = controller;
    controller->ViewWillDisappear(true);
    controller->ViewDidDisappear(true);
    return true;
}

void InterstitialAd::Close()
{
    ShellKit::ViewController* presenter = m_Presenter;
    if (!presenter)
        return;
    // Cleared before the callbacks, so a nested Close returns at once.
    m_Presenter = nullptr;
    m_Loaded = false;
    presenter->ViewWillAppear(true);
    presenter->ViewDidAppear(true);
    if (delegate)
        delegate->InterstitialAdActionDidFinish(*this);
}
} // namespace Services
