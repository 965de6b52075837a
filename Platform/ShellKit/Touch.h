#pragma once
// Touches and the event that carries them. A touch follows one finger from
// Began to Ended or Cancelled; the object stays the same for the whole
// gesture, so its address identifies the finger.
//
// Threads: main thread only.

#include "Platform/ShellKit/Geometry.h"

#include <memory>
#include <vector>

namespace ShellKit
{
class View;
class Window;

enum class TouchPhase
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Cancelled = 4,
};

class Touch
{
public:
    TouchPhase GetPhase() const { return m_Phase; }
    // Seconds of the run loop's clock at the last change.
    double GetTimestamp() const { return m_Timestamp; }
    int GetTapCount() const { return m_TapCount; }
    // The view hit at Began (kept alive while the touch lives); may be null.
    View* GetView() const { return m_View.get(); }
    Window* GetWindow() const { return m_Window; }
    // Locations in a view's coordinates (the window's when view is null).
    Point LocationInView(const View* view) const;
    Point PreviousLocationInView(const View* view) const;

private:
    friend class Application;
    TouchPhase m_Phase = TouchPhase::Began;
    double m_Timestamp = 0;
    int m_TapCount = 1;
    std::shared_ptr<View> m_View;
    Window* m_Window = nullptr;
    Point m_Location;         // window coordinates
    Point m_PreviousLocation; // window coordinates
};

using TouchSet = std::vector<Touch*>;

class Event
{
public:
    double GetTimestamp() const { return m_Timestamp; }
    // Every touch in progress, in the order the fingers came down.
    const TouchSet& AllTouches() const { return m_AllTouches; }

private:
    friend class Application;
    double m_Timestamp = 0;
    TouchSet m_AllTouches;
};
} // namespace ShellKit
