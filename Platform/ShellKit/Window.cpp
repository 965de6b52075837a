/*
 * Tracks the existing windows and the key window in two process-wide variables, and swaps root
 * controllers in and out of a window. The constructor lists a window and the destructor removes
 * it, so the raw pointers in the list do not outlive their windows. Replacing a root takes the old
 * view out completely before the new one is loaded and added.
 */
#include "Platform/ShellKit/Window.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/ShellKit_Local.h"
#include "Platform/ShellKit/ViewController.h"

#include <algorithm>
#include <vector>

namespace ShellKit
{
namespace
{
std::vector<Window*> s_Windows;
Window* s_KeyWindow = nullptr;
} // namespace

void RegisterWindow(Window* window)
{
    s_Windows.push_back(window);
}

void UnregisterWindow(Window* window)
{
    s_Windows.erase(std::remove(s_Windows.begin(), s_Windows.end(), window), s_Windows.end());
    // No other window is promoted: after the key window dies there is none until MakeKeyWindow is
    // called.
    if (s_KeyWindow == window)
        s_KeyWindow = nullptr;
}

const std::vector<Window*>& GetWindows()
{
    return s_Windows;
}

Window* GetKeyWindow()
{
    return s_KeyWindow;
}

Window::Window(const Rect& frame) : View(frame), m_Screen(Screen::Main())
{
    RegisterWindow(this);
}

Window::~Window()
{
    UnregisterWindow(this);
}

void Window::SetRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_RootViewController)
        return;
    std::shared_ptr<ViewController> old = std::move(m_RootViewController);
    // IsViewLoaded comes first because GetView would otherwise create a view just to remove it.
    if (old && old->IsViewLoaded() && old->GetView()->GetSuperview() == this)
    {
        old->ViewWillDisappear(false);
        old->GetView()->RemoveFromSuperview();
        old->ViewDidDisappear(false);
    }
    m_RootViewController = std::move(controller);
    if (!m_RootViewController)
        return;
    // Set before GetView, so LoadView and the appearance hooks already see the inherited
    // orientation.
    if (old)
        m_RootViewController->m_InterfaceOrientation = old->m_InterfaceOrientation;
    else if (Application* app = Application::Shared())
        m_RootViewController->m_InterfaceOrientation = app->GetStatusBarOrientation();
    std::shared_ptr<View> view = m_RootViewController->GetView();
    m_RootViewController->ViewWillAppear(false);
    view->SetFrame(GetBounds());
    AddSubview(view);
    m_RootViewController->ViewDidAppear(false);
    if (Application* app = Application::Shared())
        app->FitInterfaceOrientation(*this);
}

void Window::MakeKeyAndVisible()
{
    SetHidden(false);
    MakeKeyWindow();
}

void Window::MakeKeyWindow()
{
    s_KeyWindow = this;
}

bool Window::IsKeyWindow() const
{
    return s_KeyWindow == this;
}
} // namespace ShellKit
