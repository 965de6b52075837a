#pragma once
// The shell's main view as the application shell has it: every touch event
// that reaches it (its own and its subviews', which pass them up) goes to the
// engine's touch entries. A controller shows it at 320 x 480 points.

#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/ShellKit/View.h"
#include "Platform/ShellKit/ViewController.h"

#include <memory>

namespace IPhoneTest
{
class ForwardingView : public ShellKit::View
{
public:
    using View::View;
    void TouchesBegan(const ShellKit::TouchSet& t, const ShellKit::Event& e) override
    {
        EngineTouchesBegan(Set(t), Carrier(e));
    }
    void TouchesMoved(const ShellKit::TouchSet& t, const ShellKit::Event& e) override
    {
        EngineTouchesMoved(Set(t), Carrier(e));
    }
    void TouchesEnded(const ShellKit::TouchSet& t, const ShellKit::Event& e) override
    {
        EngineTouchesEnded(Set(t), Carrier(e));
    }
    void TouchesCancelled(const ShellKit::TouchSet& t, const ShellKit::Event& e) override
    {
        EngineTouchesCancelled(Set(t), Carrier(e));
    }

private:
    static KeltoTouchSet Set(const ShellKit::TouchSet& t) { return reinterpret_cast<KeltoTouchSet>(&t); }
    static KeltoTouchEvent Carrier(const ShellKit::Event& e) { return reinterpret_cast<KeltoTouchEvent>(&e); }
};

class MainController : public ShellKit::ViewController
{
public:
    std::shared_ptr<ForwardingView> main = std::make_shared<ForwardingView>(ShellKit::Rect{{0, 0}, {320, 480}});

protected:
    std::shared_ptr<ShellKit::View> LoadView() override { return main; }
};
} // namespace IPhoneTest
