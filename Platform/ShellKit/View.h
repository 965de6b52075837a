#pragma once
// View: a rectangle of the window hierarchy that draws through its layer,
// lays out its subviews and receives touches. Views are shared objects: a
// superview owns its subviews; the superview and window links are plain
// pointers cleared when the link goes away.
//
// Geometry follows the usual model: bounds (own coordinates), center (in the
// superview) and transform; the frame is the transformed bounds around the
// center. Changing the bounds size resizes subviews by their autoresizing
// masks and marks the view for layout; the application runs LayoutSubviews
// of marked views at the end of each run-loop pass (or LayoutIfNeeded now).
//
// Threads: main thread only.

#include "Platform/ShellKit/Geometry.h"
#include "Platform/ShellKit/Touch.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ShellKit
{
class Layer;
class Window;

enum AutoresizingMask : unsigned
{
    kAutoresizingNone = 0,
    kAutoresizingFlexibleLeftMargin = 1,
    kAutoresizingFlexibleWidth = 2,
    kAutoresizingFlexibleRightMargin = 4,
    kAutoresizingFlexibleTopMargin = 8,
    kAutoresizingFlexibleHeight = 16,
    kAutoresizingFlexibleBottomMargin = 32,
};

class View : public std::enable_shared_from_this<View>
{
public:
    explicit View(const Rect& frame = Rect());
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect GetFrame() const;
    void SetFrame(const Rect& frame);
    Rect GetBounds() const { return m_Bounds; }
    void SetBounds(const Rect& bounds);
    Point GetCenter() const { return m_Center; }
    void SetCenter(Point center) { m_Center = center; }
    const AffineTransform& GetTransform() const { return m_Transform; }
    void SetTransform(const AffineTransform& transform) { m_Transform = transform; }

    double GetContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(double scale) { m_ContentScale = scale > 0 ? scale : 1; }
    unsigned GetAutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(unsigned mask) { m_AutoresizingMask = mask; }
    bool GetAutoresizesSubviews() const { return m_AutoresizesSubviews; }
    void SetAutoresizesSubviews(bool value) { m_AutoresizesSubviews = value; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsUserInteractionEnabled() const { return m_UserInteraction; }
    void SetUserInteractionEnabled(bool value) { m_UserInteraction = value; }
    bool IsMultipleTouchEnabled() const { return m_MultipleTouch; }
    void SetMultipleTouchEnabled(bool value) { m_MultipleTouch = value; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool value) { m_ExclusiveTouch = value; }
    bool IsAccessibilityElement() const { return m_AccessibilityElement; }
    void SetIsAccessibilityElement(bool value) { m_AccessibilityElement = value; }
    uint64_t GetAccessibilityTraits() const { return m_AccessibilityTraits; }
    void SetAccessibilityTraits(uint64_t traits) { m_AccessibilityTraits = traits; }

    // Hierarchy. Adding a view that has a superview moves it.
    void AddSubview(const std::shared_ptr<View>& view);
    void RemoveFromSuperview();
    void BringSubviewToFront(View* view);
    const std::vector<std::shared_ptr<View>>& GetSubviews() const { return m_Subviews; }
    View* GetSuperview() const { return m_Superview; }
    // The window at the root of the hierarchy; null when not in one.
    Window* GetWindow() const;
    bool IsDescendantOf(const View* view) const;

    Layer& GetLayer();

    void SetNeedsLayout();
    bool NeedsLayout() const { return m_NeedsLayout; }
    // Runs LayoutSubviews here and below wherever layout is pending.
    void LayoutIfNeeded();
    // The base does nothing; override to place subviews.
    virtual void LayoutSubviews() {}

    // Coordinate conversion between views of one window; a null view means
    // the window (the root).
    Point ConvertPointToView(Point point, const View* view) const;
    Point ConvertPointFromView(Point point, const View* view) const;
    Rect ConvertRectToView(const Rect& rect, const View* view) const;
    Rect ConvertRectFromView(const Rect& rect, const View* view) const;

    // The deepest visible, interactive view containing point (own
    // coordinates), front-most first; null when outside.
    virtual View* HitTest(Point point);

    // Touch delivery; the base passes the call to the superview.
    virtual void TouchesBegan(const TouchSet& touches, const Event& event);
    virtual void TouchesMoved(const TouchSet& touches, const Event& event);
    virtual void TouchesEnded(const TouchSet& touches, const Event& event);
    virtual void TouchesCancelled(const TouchSet& touches, const Event& event);

    // First responder (one per application). Becoming one fails for views
    // that cannot; resigning makes no view first responder.
    virtual bool CanBecomeFirstResponder() const { return false; }
    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const;

    // Global switch of view animations; the kit does not animate, it only
    // keeps the switch for callers that read it.
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();

protected:
    // The layer made for this view on first use; a plain Layer by default.
    virtual std::unique_ptr<Layer> MakeLayer();
    // Called when the view's window changes (after the change).
    virtual void DidMoveToWindow() {}
    // Called on the first responder when it gains or loses that role.
    virtual void DidBecomeFirstResponder() {}
    virtual void DidResignFirstResponder() {}

private:
    friend class Window;
    void ResizeSubviews(Size oldSize);
    void NotifyWindowChanged();
    AffineTransform ToWindowTransform() const;

    Rect m_Bounds;
    Point m_Center;
    AffineTransform m_Transform;
    double m_ContentScale = 1;
    unsigned m_AutoresizingMask = kAutoresizingNone;
    bool m_AutoresizesSubviews = true;
    bool m_Hidden = false;
    bool m_UserInteraction = true;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    bool m_AccessibilityElement = false;
    uint64_t m_AccessibilityTraits = 0;
    bool m_NeedsLayout = true;
    View* m_Superview = nullptr;
    std::vector<std::shared_ptr<View>> m_Subviews;
    std::unique_ptr<Layer> m_Layer;
};
} // namespace ShellKit
