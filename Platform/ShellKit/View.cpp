/*
 * Implements the view tree: geometry, resizing, layout, hit testing, touch forwarding and the
 * first responder. A view is placed by its bounds, centre and transform, and its frame is computed
 * from these. Superviews own their subviews through shared_ptr, while the link back up is a raw
 * pointer kept in step by AddSubview, RemoveFromSuperview and the destructor. A size change
 * resizes the subviews at once but only marks layout as pending, which LayoutIfNeeded later
 * carries out from the top down. The first responder is one weak reference shared by all views.
 */
#include "Platform/ShellKit/View.h"

#include "Platform/ShellKit/Keyboard.h"
#include "Platform/ShellKit/Layer.h"
#include "Platform/ShellKit/Window.h"

#include <algorithm>

namespace ShellKit
{
namespace
{
bool s_AnimationsEnabled = true;
// Weak, so being first responder does not keep a view alive.
std::weak_ptr<View> s_FirstResponder;

// Shares delta among the flexible parts of one axis in proportion to their
// current lengths (equally when all are zero); returns the change of the
// leading margin and of the length.
void Distribute(double delta, bool flexLead, bool flexLength, bool flexTrail, double lead, double length, double trail,
                double& leadChange, double& lengthChange)
{
    leadChange = 0;
    lengthChange = 0;
    // Negative margins count as zero, so a subview reaching past an edge does not turn a share
    // negative.
    const double parts[3] = {flexLead ? std::max(0.0, lead) : 0, flexLength ? std::max(0.0, length) : 0,
                             flexTrail ? std::max(0.0, trail) : 0};
    const int count = int(flexLead) + int(flexLength) + int(flexTrail);
    if (count == 0)
        return;
    const double total = parts[0] + parts[1] + parts[2];
    // A delta of 40 with a flexible lead of 30 and a flexible trail of 10 gives the lead 40 * 30 /
    // 40 = 30. The trail's 10 is simply what remains, so it is not returned.
    const auto share = [&](bool flex, double part) { return !flex ? 0.0 : total > 0 ? delta * part / total : delta / count; };
    leadChange = share(flexLead, parts[0]);
    lengthChange = share(flexLength, parts[1]);
}

// From a view's own coordinates to its superview's.
AffineTransform ToSuperTransform(const View& view)
{
    // Moves the bounds' centre to the origin, applies the view's transform there, then moves to
    // the centre in the superview. With frame (10, 20, 100, 200), point (0, 0) becomes (-50, -100)
    // and, with the centre (60, 120) added, (10, 20).
    const Rect bounds = view.GetBounds();
    AffineTransform toCenter;
    toCenter.tx = -(bounds.origin.x + bounds.size.width * 0.5);
    toCenter.ty = -(bounds.origin.y + bounds.size.height * 0.5);
    AffineTransform toSuper;
    toSuper.tx = view.GetCenter().x;
    toSuper.ty = view.GetCenter().y;
    return toCenter.Concat(view.GetTransform()).Concat(toSuper);
}
} // namespace

View::View(const Rect& frame)
{
    m_Bounds = MakeRect(0, 0, frame.size.width, frame.size.height);
    m_Center = Point{frame.MidX(), frame.MidY()};
}

View::~View()
{
    // Subviews held elsewhere can outlive this view and must not keep a dangling pointer to it.
    for (const auto& subview : m_Subviews)
        subview->m_Superview = nullptr;
}

Rect View::GetFrame() const
{
    // Uses only the size of the bounds: changing their origin shifts the content, not the frame.
    const Rect local = MakeRect(-m_Bounds.size.width * 0.5, -m_Bounds.size.height * 0.5, m_Bounds.size.width, m_Bounds.size.height);
    Rect frame = m_Transform.Apply(local);
    frame.origin.x += m_Center.x;
    frame.origin.y += m_Center.y;
    return frame;
}

void View::SetFrame(const Rect& frame)
{
    m_Center = Point{frame.MidX(), frame.MidY()};
    Rect bounds = m_Bounds;
    // Under a transform, the frame is an enclosing box and does not determine the bounds, so only
    // the centre follows.
    if (m_Transform.IsIdentity())
        bounds.size = frame.size;
    SetBounds(bounds);
}

void View::SetBounds(const Rect& bounds)
{
    const Size old = m_Bounds.size;
    // Stored before ResizeSubviews, which takes the difference between the new size and the old
    // one.
    m_Bounds = bounds;
    if (old == bounds.size)
        return;
    if (m_AutoresizesSubviews)
        ResizeSubviews(old);
    SetNeedsLayout();
    if (m_Superview)
        m_Superview->SetNeedsLayout();
}

// Needs the old size because the trailing margins are measured against it. SetFrame on a subview
// goes through SetBounds, so the change carries on down the tree.
void View::ResizeSubviews(Size old)
{
    const double dw = m_Bounds.size.width - old.width;
    const double dh = m_Bounds.size.height - old.height;
    for (const auto& subview : m_Subviews)
    {
        const unsigned mask = subview->m_AutoresizingMask;
        if (mask == kAutoresizingNone)
            continue;
        Rect f = subview->GetFrame();
        double leadChange, lengthChange;
        Distribute(dw, mask & kAutoresizingFlexibleLeftMargin, mask & kAutoresizingFlexibleWidth,
                   mask & kAutoresizingFlexibleRightMargin, f.origin.x, f.size.width, old.width - f.MaxX(), leadChange, lengthChange);
        f.origin.x += leadChange;
        f.size.width += lengthChange;
        Distribute(dh, mask & kAutoresizingFlexibleTopMargin, mask & kAutoresizingFlexibleHeight,
                   mask & kAutoresizingFlexibleBottomMargin, f.origin.y, f.size.height, old.height - f.MaxY(), leadChange,
                   lengthChange);
        f.origin.y += leadChange;
        f.size.height += lengthChange;
        subview->SetFrame(f);
    }
}

void View::AddSubview(const std::shared_ptr<View>& view)
{
    // Adding a view to itself or to its own descendant would make a loop, and the walks up the
    // superviews would never end.
    if (!view || view.get() == this || IsDescendantOf(view.get()))
        return;
    const std::shared_ptr<View> keep = view; // the old superview may hold the last reference
    Window* oldWindow = view->GetWindow();
    // Unlinked here rather than through RemoveFromSuperview, so a first responder inside keeps its
    // role and a move within one window sends no notice. Adding a view again to the same parent
    // brings it to the front.
    if (view->m_Superview)
    {
        auto& siblings = view->m_Superview->m_Subviews;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
    }
    view->m_Superview = this;
    m_Subviews.push_back(view);
    view->SetNeedsLayout();
    if (oldWindow != view->GetWindow())
        view->NotifyWindowChanged();
}

void View::RemoveFromSuperview()
{
    if (!m_Superview)
        return;
    // Erasing the entry below may drop the last other reference. This call requires the view to be
    // owned by a shared_ptr.
    const std::shared_ptr<View> keep = shared_from_this();
    // Resigns while still linked, so GetWindow still finds the window during
    // DidResignFirstResponder.
    if (IsFirstResponder() || (!s_FirstResponder.expired() && s_FirstResponder.lock()->IsDescendantOf(this)))
        s_FirstResponder.lock()->ResignFirstResponder();
    Window* oldWindow = GetWindow();
    auto& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
    m_Superview = nullptr;
    if (oldWindow)
        NotifyWindowChanged();
}

void View::BringSubviewToFront(View* view)
{
    auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(), [view](const auto& v) { return v.get() == view; });
    if (it == m_Subviews.end())
        return;
    std::shared_ptr<View> keep = *it;
    m_Subviews.erase(it);
    m_Subviews.push_back(std::move(keep));
}

// The window is the root of the tree, so a window returns itself and a tree with any other root
// returns null.
Window* View::GetWindow() const
{
    const View* root = this;
    while (root->m_Superview)
        root = root->m_Superview;
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

// A view counts as its own descendant, and null matches nothing.
bool View::IsDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->m_Superview)
        if (v == view)
            return true;
    return false;
}

void View::NotifyWindowChanged()
{
    DidMoveToWindow();
    // Walks a copy, since DidMoveToWindow may add or remove subviews.
    const auto subviews = m_Subviews;
    for (const auto& subview : subviews)
        subview->NotifyWindowChanged();
}

Layer& View::GetLayer()
{
    if (!m_Layer)
        m_Layer = MakeLayer();
    return *m_Layer;
}

std::unique_ptr<Layer> View::MakeLayer()
{
    return std::make_unique<Layer>(*this);
}

void View::SetNeedsLayout()
{
    m_NeedsLayout = true;
}

void View::LayoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared first, so a request made inside LayoutSubviews survives. Resizing a subview
        // there marks this view again, and the next call lays it out once more.
        m_NeedsLayout = false;
        LayoutSubviews();
    }
    // Subviews come after their parent, which may just have resized them, and are visited even
    // when this view had nothing pending.
    const auto subviews = m_Subviews;
    for (const auto& subview : subviews)
        subview->LayoutIfNeeded();
}

AffineTransform View::ToWindowTransform() const
{
    AffineTransform result;
    // Stops below the root, whose own placement is left out; the result is in the root's
    // coordinates.
    for (const View* v = this; v->m_Superview; v = v->m_Superview)
        result = result.Concat(ToSuperTransform(*v));
    return result;
}

// Goes up to the root and down again, so both views must share one root.
Point View::ConvertPointToView(Point point, const View* view) const
{
    const Point inWindow = ToWindowTransform().Apply(point);
    return view ? view->ToWindowTransform().Invert().Apply(inWindow) : inWindow;
}

Point View::ConvertPointFromView(Point point, const View* view) const
{
    const Point inWindow = view ? view->ToWindowTransform().Apply(point) : point;
    return ToWindowTransform().Invert().Apply(inWindow);
}

Rect View::ConvertRectToView(const Rect& rect, const View* view) const
{
    // Joins both steps before applying them. Converting the rectangle twice would box it twice,
    // and with rotations the result would grow.
    AffineTransform t = ToWindowTransform();
    if (view)
        t = t.Concat(view->ToWindowTransform().Invert());
    return t.Apply(rect);
}

Rect View::ConvertRectFromView(const Rect& rect, const View* view) const
{
    AffineTransform t = view ? view->ToWindowTransform() : AffineTransform();
    t = t.Concat(ToWindowTransform().Invert());
    return t.Apply(rect);
}

// The point is in this view's coordinates. A hidden, non-interactive or missed view rules out its
// whole subtree, so a subview's part outside its parent's bounds cannot be hit.
View* View::HitTest(Point point)
{
    if (m_Hidden || !m_UserInteraction || !m_Bounds.Contains(point))
        return nullptr;
    // Later subviews lie in front, so the search runs from the back of the list.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        const Point local = ToSuperTransform(**it).Invert().Apply(point);
        if (View* hit = (*it)->HitTest(local))
            return hit;
    }
    return this;
}

// Unhandled touches climb to the superview; an override that does not call this stops them. The
// other three touch methods work alike.
void View::TouchesBegan(const TouchSet& touches, const Event& event)
{
    if (m_Superview)
        m_Superview->TouchesBegan(touches, event);
}

void View::TouchesMoved(const TouchSet& touches, const Event& event)
{
    if (m_Superview)
        m_Superview->TouchesMoved(touches, event);
}

void View::TouchesEnded(const TouchSet& touches, const Event& event)
{
    if (m_Superview)
        m_Superview->TouchesEnded(touches, event);
}

void View::TouchesCancelled(const TouchSet& touches, const Event& event)
{
    if (m_Superview)
        m_Superview->TouchesCancelled(touches, event);
}

bool View::BecomeFirstResponder()
{
    if (IsFirstResponder())
        return true;
    if (!CanBecomeFirstResponder() || !GetWindow())
        return false;
    std::shared_ptr<View> old = s_FirstResponder.lock();
    // If the old responder refuses to resign, it stays in place and this view gets nothing.
    if (old && !old->ResignFirstResponder())
        return false;
    s_FirstResponder = weak_from_this();
    DidBecomeFirstResponder();
    Keyboard::FirstResponderChanged(old.get(), this);
    return true;
}

bool View::ResignFirstResponder()
{
    if (!IsFirstResponder())
        return true;
    // Cleared before the hook, so IsFirstResponder is already false there and a nested resign
    // returns at once.
    s_FirstResponder.reset();
    DidResignFirstResponder();
    Keyboard::FirstResponderChanged(this, nullptr);
    return true;
}

bool View::IsFirstResponder() const
{
    // Once the responder is destroyed, the lock gives null, which matches no view.
    const std::shared_ptr<View> current = s_FirstResponder.lock();
    return current.get() == this;
}

void View::SetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool View::AreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}
} // namespace ShellKit
