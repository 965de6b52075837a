#include "Platform/ShellKit/Button.h"

#include "Platform/ShellKit/Touch.h"

namespace ShellKit
{
void Button::SendAction()
{
    // A copy: the action may replace itself or destroy the button's owner.
    std::function<void()> action = m_Action;
    if (action)
        action();
}

void Button::TouchesEnded(const TouchSet& touches, const Event&)
{
    for (const Touch* touch : touches)
    {
        if (touch && GetBounds().Contains(touch->LocationInView(this)))
        {
            SendAction();
            return;
        }
    }
}
} // namespace ShellKit
