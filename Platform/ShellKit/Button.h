#pragma once
// Button: a view with a title that runs its action when a touch that began
// on it is lifted inside it (touch-up-inside).
//
// Threads: main thread only.

#include "Platform/ShellKit/View.h"

#include <functional>
#include <string>

namespace ShellKit
{
class Button : public View
{
public:
    explicit Button(const Rect& frame = Rect()) : View(frame) {}

    // The title of the normal state.
    const std::string& GetTitle() const { return m_Title; }
    void SetTitle(const std::string& title) { m_Title = title; }
    // 0xRRGGBBAA; 0 is clear.
    uint32_t GetBackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(uint32_t rgba) { m_BackgroundColor = rgba; }
    // Touch-up-inside; replaces the previous action.
    void SetAction(std::function<void()> action) { m_Action = std::move(action); }
    // Runs the action as a touch-up-inside does.
    void SendAction();

    void TouchesBegan(const TouchSet&, const Event&) override {}
    void TouchesMoved(const TouchSet&, const Event&) override {}
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet&, const Event&) override {}

private:
    std::string m_Title;
    uint32_t m_BackgroundColor = 0;
    std::function<void()> m_Action;
};
} // namespace ShellKit
