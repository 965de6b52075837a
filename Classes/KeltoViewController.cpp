/*
 * Passes a view controller's rotation and appearance events on to the main view, the keyboard and
 * the main view's listeners, and answers the system's rotation and status bar questions from
 * runtime settings. A rotation comes as a pair of calls: the first gives the view its new
 * orientation and starts the keyboard's reorientation, the second lays out, lets the view rebuild
 * its surface and finishes what the first began. The view pointer may be null, in which case the
 * remaining steps still run.
 */
#include "Classes/KeltoViewController.h"

#include "Classes/KeyboardDelegate.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/KeltoView.h"
#include "Classes/MainViewListeners.h"
#include "Classes/OrientationSupport.h"
#include "Classes/ShellState.h"

#include "Platform/ShellKit/View.h"

bool KeltoViewControllerBase::PrefersStatusBarHidden() const { return RuntimePrefersStatusBarHidden(); }

int KeltoViewControllerBase::PreferredStatusBarStyle() const { return RuntimePreferredStatusBarStyle(); }

void KeltoViewControllerBase::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    // The rotation is animated only if the engine wants the system's autorotation.
    // DidRotateFromInterfaceOrientation turns animations back on in either case.
    ShellKit::View::SetAnimationsEnabled(EngineGetUseOSAutorotation());
    if (m_KeltoView)
        m_KeltoView->WillRotateTo(ConvertToScreenOrientation(orientation));
    KeyboardDelegate::StartReorientation();
    ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void KeltoViewControllerBase::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    // Layout has to come before DidRotate: it is what notices the new size and raises the flag
    // that makes DidRotate rebuild the surface.
    if (IsViewLoaded())
        GetView()->LayoutSubviews();
    if (m_KeltoView)
        m_KeltoView->DidRotate();
    ShellKit::View::SetAnimationsEnabled(true);
    KeyboardDelegate::FinishReorientation();
    ViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

void KeltoViewControllerBase::ViewWillAppear(bool animated)
{
    // The base class handles the event before the listeners hear of it; the other three appearance
    // methods keep the same order.
    ViewController::ViewWillAppear(animated);
    PostMainViewNotification(kKeltoMainViewWillAppear);
}

void KeltoViewControllerBase::ViewDidAppear(bool animated)
{
    ViewController::ViewDidAppear(animated);
    PostMainViewNotification(kKeltoMainViewDidAppear);
}

void KeltoViewControllerBase::ViewWillDisappear(bool animated)
{
    ViewController::ViewWillDisappear(animated);
    PostMainViewNotification(kKeltoMainViewWillDisappear);
}

void KeltoViewControllerBase::ViewDidDisappear(bool animated)
{
    ViewController::ViewDidDisappear(animated);
    PostMainViewNotification(kKeltoMainViewDidDisappear);
}

unsigned KeltoDefaultViewController::SupportedInterfaceOrientations() const
{
    return RuntimeSupportedInterfaceOrientations();
}

bool KeltoDefaultViewController::ShouldAutorotate() const { return RuntimeShouldAutorotate(); }

bool KeltoDefaultViewController::ShouldAutorotateToInterfaceOrientation(int orientation) const
{
    // From OS version 6 on the base class gives the answer; older systems ask the runtime settings
    // about each orientation.
    if (osVersion6Plus)
        return ViewController::ShouldAutorotateToInterfaceOrientation(orientation);
    return RuntimeShouldAutorotateToInterfaceOrientation(orientation);
}
