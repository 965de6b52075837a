// The controller's view handling: the main view, the view hierarchy with the
// splash screen, and the orientation the engine asks for - one fixed
// orientation forced by swapping in a controller locked to it, or
// autorotation within the allowed set through an autorotating controller.
#include "Classes/KeltoAppController.h"

#include "Classes/KeyboardDelegate.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Classes/DisplayConnection.h"
#include "Classes/KeltoView.h"
#include "Classes/KeltoViewController.h"
#include "Classes/OrientationSupport.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellConsole.h"
#include "Classes/ShellState.h"
#include "Classes/SplashScreen.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/Window.h"

namespace
{
// Controllers that do not derive from KeltoViewControllerBase, and a null controller, are left
// alone.
void AssignView(const std::shared_ptr<ShellKit::ViewController>& controller, KeltoView* view)
{
    if (auto* base = dynamic_cast<KeltoViewControllerBase*>(controller.get()))
        base->AssignKeltoView(view);
}
} // namespace

std::shared_ptr<KeltoView> KeltoAppController::InitKeltoView()
{
    m_KeltoView = InitKeltoViewImpl();
    if (m_KeltoView)
    {
        m_KeltoView->SetContentScaleFactor(GetScreenScale(ShellKit::Screen::Main()));
        m_KeltoView->SetAutoresizingMask(ShellKit::kAutoresizingFlexibleWidth | ShellKit::kAutoresizingFlexibleHeight);
    }
    return m_KeltoView;
}

std::shared_ptr<KeltoView> KeltoAppController::InitKeltoViewImpl() { return KeltoView::InitFromMainScreen(); }

void KeltoAppController::CreateViewHierarchyImpl()
{
    // The game view itself serves as the root view here. CreateViewHierarchy needs both members
    // set when this returns and gives up if either is null.
    m_RootView = m_KeltoView;
    m_RootController = CreateRootViewController();
}

void KeltoAppController::CreateViewHierarchy()
{
    // InitKeltoView has to run first, and the window must already exist.
    KELTO_SHELL_ASSERT(m_KeltoView != nullptr, "_keltoView should be inited at this point");
    KELTO_SHELL_ASSERT(m_Window != nullptr, "_window should be inited at this point");
    if (!m_KeltoView || !m_Window)
        return;
    CreateViewHierarchyImpl();
    KELTO_SHELL_ASSERT(m_RootView != nullptr, "createViewHierarchyImpl must assign _rootView");
    KELTO_SHELL_ASSERT(m_RootController != nullptr, "createViewHierarchyImpl must assign _rootController");
    if (!m_RootView || !m_RootController)
        return;
    m_RootView->SetContentScaleFactor(GetScreenScale(ShellKit::Screen::Main()));
    m_RootView->SetAutoresizingMask(ShellKit::kAutoresizingFlexibleWidth | ShellKit::kAutoresizingFlexibleHeight);
    m_RootController->SetWantsFullScreenLayout(true);
    m_RootController->SetView(m_RootView);
    AssignView(m_RootController, m_KeltoView.get());

    m_Window->MakeKeyAndVisible();
    // Animations stay off while the splash gives way to the game; ShowGameUI turns them on again
    // as its last step.
    ShellKit::View::SetAnimationsEnabled(false);
    ShowSplash(m_Window);
    const ShellKit::PropertyValue* style =
        ShellKit::Bundle::Main().ObjectForInfoKey("Kelto_LoadingActivityIndicatorStyle");
    // A missing key is passed on as -1.
    ShowLoadingIndicator(SplashScreen::Instance(), style ? int(style->AsInteger()) : -1);
}

void KeltoAppController::ReleaseViewHierarchy()
{
    HideLoadingIndicator();
    HideSplash();
}

void KeltoAppController::ShowGameUI()
{
    HideLoadingIndicator();
    HideSplash();
    // The controller's orientation is read before the call swaps in a new root controller, so the
    // code below must use m_RootController afresh. gameViewShown is still false on first showing,
    // so the engine gets no orientation-changed call and the surface rebuild runs no frame.
    UpdateOrientationFromController(m_RootController.get());
    if (m_KeltoView)
        m_KeltoView->RecreateGLESSurface();
    if (m_Window && m_RootView && m_RootController)
    {
        m_Window->AddSubview(m_RootView);
        m_Window->SetRootViewController(m_RootController);
        m_Window->BringSubviewToFront(m_RootView.get());
    }
    gameViewShown = true;
    // The first frame fills the buffers with presenting blocked; Repaint then runs a second one
    // that may be shown. While the engine is paused neither frame runs.
    suppressPresent = true;
    if (!EngineIsPaused())
        KeltoRepaint();
    suppressPresent = false;
    Repaint();
    ShellKit::View::SetAnimationsEnabled(true);
}

std::shared_ptr<ShellKit::ViewController> KeltoAppController::CreateRootViewController()
{
    // Controllers locked to one orientation are used from OS version 8 on. Older systems get the
    // autorotating controller even when the engine asks for a fixed orientation.
    const int request = EngineGetScreenOrientation();
    if (!osVersion8Plus || request == kKeltoAutoRotation)
        return CreateAutorotatingKeltoViewController();
    return CreateKeltoViewControllerForOrientation(request);
}

std::shared_ptr<ShellKit::ViewController> KeltoAppController::CreateAutorotatingKeltoViewController()
{
    auto controller = std::make_shared<KeltoDefaultViewController>();
    controller->AssignKeltoView(m_KeltoView.get());
    return controller;
}

std::shared_ptr<ShellKit::ViewController> KeltoAppController::CreateKeltoViewControllerForOrientation(int orientation)
{
    // Null is a normal answer here and for a bad value below; TransitionToViewController ignores
    // it and keeps the present controller.
    if (!osVersion8Plus)
        return nullptr;
    std::shared_ptr<KeltoViewControllerBase> controller;
    switch (orientation)
    {
    case kKeltoPortrait:
        controller = std::make_shared<KeltoPortraitOnlyViewController>();
        break;
    case kKeltoPortraitUpsideDown:
        controller = std::make_shared<KeltoPortraitUpsideDownOnlyViewController>();
        break;
    case kKeltoLandscapeLeft:
        controller = std::make_shared<KeltoLandscapeLeftOnlyViewController>();
        break;
    case kKeltoLandscapeRight:
        controller = std::make_shared<KeltoLandscapeRightOnlyViewController>();
        break;
    // Autorotation would also land here, so CreateRootViewController must sort it out beforehand.
    default:
        KELTO_SHELL_ASSERT(false, "bad ScreenOrientation provided");
        return nullptr;
    }
    controller->AssignKeltoView(m_KeltoView.get());
    return controller;
}

void KeltoAppController::UpdateOrientationFromController(ShellKit::ViewController* controller)
{
    const int orientation = ConvertToScreenOrientation(controller ? controller->GetInterfaceOrientation() : 1);
    CallRenderPluginMethod(&RenderPluginDelegate::OnOrientationChange, orientation);
    OrientKelto(orientation);
}

// Applies an orientation in the engine's numbering. The keyboard's start and finish calls enclose
// both the controller swap and the status bar change, which needs the value converted to the
// interface numbering.
void KeltoAppController::OrientKelto(int orientation)
{
    if (gameViewShown)
        EngineOrientationChanged();
    KeyboardDelegate::StartReorientation();
    OnForcedOrientation(orientation);
    if (ShellKit::Application* application = ShellKit::Application::Shared())
        application->SetStatusBarOrientation(ConvertToUIInterfaceOrientation(orientation));
    KeyboardDelegate::FinishReorientation();
}

void KeltoAppController::OnForcedOrientation(int orientation)
{
    // The view must learn the orientation before the swap, because the swap forces a layout that
    // reports size and orientation to the engine. DidRotate comes afterwards and rebuilds the
    // surface if that layout found a new size.
    if (m_KeltoView)
        m_KeltoView->WillRotateTo(orientation);
    // The new controller is chosen from the engine's current request, not from the orientation
    // argument.
    TransitionToViewController(CreateRootViewController());
    if (m_KeltoView)
        m_KeltoView->DidRotate();
}

void KeltoAppController::TransitionToViewController(std::shared_ptr<ShellKit::ViewController> controller)
{
    if (!controller || !m_RootView)
        return;
    // Holds the old controller until the window has its successor and the view has been handed
    // over.
    std::shared_ptr<ShellKit::ViewController> old = m_RootController;
    controller->SetView(m_RootView);
    m_RootController = controller;
    if (m_Window)
        m_Window->SetRootViewController(controller);
    // The old controller lets go of the view only if it still has it. Passing the same controller
    // in again must not strip the view from it.
    if (old && old != controller && old->IsViewLoaded() && old->GetView() == m_RootView)
        old->SetView(nullptr);
    // Laying out now, and not at some later time, lets KeltoView notice a size change before
    // DidRotate tests for one.
    m_RootView->LayoutSubviews();
}

void KeltoAppController::CheckOrientationRequest()
{
    const int request = EngineGetScreenOrientation();
    if (request == kKeltoAutoRotation)
    {
        // This runs on every Repaint, so the flag limits the controller swap to the moment
        // autorotation begins.
        if (!autorotationRootActive)
        {
            TransitionToViewController(CreateRootViewController());
            ShellKit::ViewController::AttemptRotationToDeviceOrientation();
        }
        autorotationRootActive = true;
        return;
    }
    // OrientKelto stores the request in the view, so the next frame finds the two equal and does
    // nothing. Clearing the flag below makes a later return to autorotation swap controllers
    // again.
    if (m_KeltoView && request != m_KeltoView->ContentOrientation())
        OrientKelto(request);
    autorotationRootActive = false;
}
