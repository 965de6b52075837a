#pragma once
// ViewController: manages one view and answers the interface-orientation and
// status-bar questions for it. The answers are virtual with the platform's
// defaults, so a subclass overrides exactly what it wants to decide.
//
// Interface orientations: 1 portrait, 2 portrait upside down, 3 landscape
// right, 4 landscape left; masks are 1 << orientation (2, 4, 8, 16).
//
// Threads: main thread only.

#include <memory>

namespace ShellKit
{
class View;

enum InterfaceOrientationMask : unsigned
{
    kOrientationMaskPortrait = 2,
    kOrientationMaskPortraitUpsideDown = 4,
    kOrientationMaskLandscapeRight = 8,
    kOrientationMaskLandscapeLeft = 16,
    kOrientationMaskAll = 30,
    kOrientationMaskAllButUpsideDown = 26,
};

class ViewController
{
public:
    ViewController() = default;
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, made by LoadView on first use.
    std::shared_ptr<View> GetView();
    void SetView(std::shared_ptr<View> view) { m_View = std::move(view); }
    bool IsViewLoaded() const { return m_View != nullptr; }

    // The orientation the controller's interface is shown in (1-4).
    int GetInterfaceOrientation() const { return m_InterfaceOrientation; }

    bool WantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void SetWantsFullScreenLayout(bool value) { m_WantsFullScreenLayout = value; }

    // Defaults: all but upside down on a phone, all four on a pad.
    virtual unsigned SupportedInterfaceOrientations() const;
    virtual bool ShouldAutorotate() const { return true; }
    // Asked instead of the two above on systems before 6.0; default portrait.
    virtual bool ShouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }
    virtual bool PrefersStatusBarHidden() const { return false; }
    // 0 default, 1 light content.
    virtual int PreferredStatusBarStyle() const { return 0; }

    virtual void WillRotateToInterfaceOrientation(int orientation, double duration);
    virtual void DidRotateFromInterfaceOrientation(int fromOrientation);
    virtual void ViewWillAppear(bool animated);
    virtual void ViewDidAppear(bool animated);
    virtual void ViewWillDisappear(bool animated);
    virtual void ViewDidDisappear(bool animated);

    // Asks the application to rotate the key window's interface to the device
    // orientation when its root controller now allows it.
    static void AttemptRotationToDeviceOrientation();

protected:
    // Makes a plain view the size of the main screen.
    virtual std::shared_ptr<View> LoadView();

private:
    friend class Application;
    friend class Window;
    std::shared_ptr<View> m_View;
    int m_InterfaceOrientation = 1;
    bool m_WantsFullScreenLayout = false;
};
} // namespace ShellKit
