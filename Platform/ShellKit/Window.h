#pragma once
// Window: the root view of a hierarchy on one screen, with a root view
// controller whose view fills it. One window of the application is the key
// window: it receives touches and text input.
//
// Threads: main thread only.

#include "Platform/ShellKit/View.h"

#include <memory>

namespace ShellKit
{
class Screen;
class ViewController;

class Window : public View
{
public:
    explicit Window(const Rect& frame = Rect());
    ~Window() override;

    // Windows start on the main screen; null takes the window off screens.
    Screen* GetScreen() const { return m_Screen; }
    void SetScreen(Screen* screen) { m_Screen = screen; }

    ViewController* GetRootViewController() const { return m_RootViewController.get(); }
    // Installs controller's view as the window's content (sized to the
    // window) and lets the application fit the interface orientation to it.
    // The previous root's view leaves the window.
    void SetRootViewController(std::shared_ptr<ViewController> controller);

    void MakeKeyAndVisible();
    void MakeKeyWindow();
    bool IsKeyWindow() const;

private:
    Screen* m_Screen;
    std::shared_ptr<ViewController> m_RootViewController;
};
} // namespace ShellKit
