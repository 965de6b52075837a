/*
 * Gives controllers their default behaviour: a view created on first request, an orientation mask
 * chosen by device idiom, empty rotation and appearance hooks, and a rotation request passed to
 * the application.
 */
#include "Platform/ShellKit/ViewController.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/View.h"

namespace ShellKit
{
ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::GetView()
{
    if (!m_View)
        m_View = LoadView();
    return m_View;
}

std::shared_ptr<View> ViewController::LoadView()
{
    return std::make_shared<View>(Screen::Main()->GetBounds());
}

unsigned ViewController::SupportedInterfaceOrientations() const
{
    // A pad gets 30; other idioms get 26, which is 2 + 8 + 16 without the 4 of upside down.
    return GetDeviceProfile().idiom == UserInterfaceIdiom::Pad ? kOrientationMaskAll : kOrientationMaskAllButUpsideDown;
}

void ViewController::WillRotateToInterfaceOrientation(int, double) {}
void ViewController::DidRotateFromInterfaceOrientation(int) {}
void ViewController::ViewWillAppear(bool) {}
void ViewController::ViewDidAppear(bool) {}
void ViewController::ViewWillDisappear(bool) {}
void ViewController::ViewDidDisappear(bool) {}

void ViewController::AttemptRotationToDeviceOrientation()
{
    // With no shared application the request is dropped.
    if (Application* app = Application::Shared())
        app->FollowDeviceOrientation();
}
} // namespace ShellKit
