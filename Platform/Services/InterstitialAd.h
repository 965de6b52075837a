#pragma once
// InterstitialAd: a fake of the system's full-screen ad. Presenting it covers
// the presenting controller's view (the view disappears, and appears again
// when the ad is closed); loads, failures, unloads and the user's action are
// scripted. The delegate hears each event on the main thread.
//
// Threads: main thread only.

#include <string>

namespace ShellKit
{
class ViewController;
}

namespace Services
{
class InterstitialAd;

class InterstitialAdDelegate
{
public:
    virtual ~InterstitialAdDelegate() = default;
    virtual void InterstitialAdDidLoad(InterstitialAd& ad) = 0;
    virtual void InterstitialAdDidFail(InterstitialAd& ad, const std::string& error) = 0;
    virtual void InterstitialAdDidUnload(InterstitialAd& ad) = 0;
    virtual void InterstitialAdActionDidFinish(InterstitialAd& ad) = 0;
    virtual bool InterstitialAdActionShouldBegin(InterstitialAd& ad, bool willLeaveApplication) = 0;
};

class InterstitialAd
{
public:
    InterstitialAdDelegate* delegate = nullptr; // not owned

    // The scripted events.
    void DeliverAd();
    void Fail(const std::string& error);
    void Unload();

    bool IsLoaded() const { return m_Loaded; }
    bool IsPresented() const { return m_Presenter != nullptr; }
    // Covers the controller's view: it disappears. False when not loaded.
    bool PresentFromViewController(ShellKit::ViewController* controller);
    // The user closes the ad (after its action): the view appears again and
    // the delegate hears that the action finished.
    void Close();

private:
    bool m_Loaded = false;
    ShellKit::ViewController* m_Presenter = nullptr;
};
} // namespace Services
