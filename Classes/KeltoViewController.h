#pragma once
// The shell's view controllers. KeltoViewControllerBase follows rotations
// for the main view and posts the main view's appearance notifications; its
// status-bar answers come from Info.plist. KeltoDefaultViewController
// autorotates within what the engine allows; the four locked controllers
// allow one interface orientation each, which forces it.
//
// Threads: main thread only.

#include "Platform/ShellKit/ViewController.h"

#include <memory>

class KeltoView;

class KeltoViewControllerBase : public ShellKit::ViewController
{
public:
    // The main view told about rotations; not owned.
    void AssignKeltoView(KeltoView* view) { m_KeltoView = view; }
    KeltoView* GetKeltoView() const { return m_KeltoView; }

    bool PrefersStatusBarHidden() const override;
    int PreferredStatusBarStyle() const override;

    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

private:
    KeltoView* m_KeltoView = nullptr;
};

class KeltoDefaultViewController : public KeltoViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() const override;
    bool ShouldAutorotate() const override;
    // Asked only before OS 6.0; from 6.0 the kit's default answer stays.
    bool ShouldAutorotateToInterfaceOrientation(int orientation) const override;
};

// Allows the one interface orientation of mask (2, 4, 8 or 16).
class KeltoLockedViewController : public KeltoViewControllerBase
{
public:
    explicit KeltoLockedViewController(unsigned mask) : m_Mask(mask) {}
    unsigned SupportedInterfaceOrientations() const override { return m_Mask; }

private:
    unsigned m_Mask;
};

class KeltoPortraitOnlyViewController : public KeltoLockedViewController
{
public:
    KeltoPortraitOnlyViewController() : KeltoLockedViewController(2) {}
};

class KeltoPortraitUpsideDownOnlyViewController : public KeltoLockedViewController
{
public:
    KeltoPortraitUpsideDownOnlyViewController() : KeltoLockedViewController(4) {}
};

class KeltoLandscapeLeftOnlyViewController : public KeltoLockedViewController
{
public:
    KeltoLandscapeLeftOnlyViewController() : KeltoLockedViewController(8) {}
};

class KeltoLandscapeRightOnlyViewController : public KeltoLockedViewController
{
public:
    KeltoLandscapeRightOnlyViewController() : KeltoLockedViewController(16) {}
};
