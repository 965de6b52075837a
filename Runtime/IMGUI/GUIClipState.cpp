/*
 * Keeps a stack of nested clip rectangles for one GUI event and rewrites the event's mouse into
 * the coordinates of the top one. BeginEvent saves the incoming mouse and pushes a root record,
 * Push and Pop change the top, and EndEvent or AbortEvent puts the saved mouse back. Push, Pop and
 * SetMatrix refresh the event through Apply, which starts from the saved screen position, so
 * conversions do not pile up. The free functions at the end turn a rectangle into a clip texture
 * matrix, cached in file-level variables and handed to the device.
 */
#include "Runtime/IMGUI/GUIClipState.h"

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIDrawing_Local.h"

#include "Runtime/Managers/InputEvent.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kRootExtent = 10000.0f;

Matrix4x4f s_ClipTextureMatrix = Matrix4x4f::Identity();
// Styles set the same rectangle several times per control.
Rectf s_ClipTextureRect(0.0f, 0.0f, 0.0f, 0.0f);
// Needed because the stored rectangle starts as all zeros: a first request for an empty rectangle
// at the origin would otherwise match it and leave the identity matrix in use.
bool s_HasClipTextureRect = false;

Vector2f EventMouse(const InputEvent& event) { return Vector2f(event.mousePosition[0], event.mousePosition[1]); }

void SetEventMouse(InputEvent& event, const Vector2f& p)
{
    event.mousePosition[0] = p.x;
    event.mousePosition[1] = p.y;
}

void SetEventDelta(InputEvent& event, const Vector2f& d)
{
    event.delta[0] = d.x;
    event.delta[1] = d.y;
}

bool IsIgnoredOrUsed(const InputEvent& event) { return event.type == kGUIIgnore || event.type == kGUIUsed; }
} // namespace

// Treats the point as z = 0, so column 2 of the matrix plays no part. Row 3 gives w, which stays 1
// for plain moves, scales and rotations; the threshold keeps a perspective matrix from dividing by
// almost zero.
Vector2f ProjectGUIPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f((m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3)) / w,
                    (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3)) / w);
}

GUIClipState::GUIClipState()
    : m_Matrix(Matrix4x4f::Identity()), m_InverseMatrix(Matrix4x4f::Identity()), m_AbsMousePosition(0.0f, 0.0f),
      m_AbsPrevMousePosition(0.0f, 0.0f), m_VisibleRect(0.0f, 0.0f, 0.0f, 0.0f)
{
}

void GUIClipState::BeginEvent(InputEvent& event)
{
    m_AbsMousePosition = EventMouse(event);
    // Kept as a position, not a delta, so that Apply can convert both ends of the movement and
    // subtract afterwards.
    m_AbsPrevMousePosition = Vector2f(event.mousePosition[0] - event.delta[0], event.mousePosition[1] - event.delta[1]);
    m_Matrix = Matrix4x4f::Identity();
    m_InverseMatrix = Matrix4x4f::Identity();
    m_Clips.clear();
    GUIClipRecord root;
    root.physicalRect = Rectf(-kRootExtent, -kRootExtent, 4.0f * kRootExtent, 4.0f * kRootExtent);
    root.screenRect = root.physicalRect;
    // Cancels the rectangle's corner: IntoTopRecord subtracts 10000 and then -10000, which leaves
    // a point unchanged.
    root.scrollOffset = Vector2f(kRootExtent, kRootExtent);
    root.globalScrollOffset = Vector2f(0.0f, 0.0f);
    root.renderOffset = Vector2f(0.0f, 0.0f);
    m_Clips.push_back(root);
    Apply(event, root);
}

void GUIClipState::EndEvent(InputEvent& event)
{
    if (!IsIgnoredOrUsed(event))
    {
        if (m_Clips.size() >= 2)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
        else if (m_Clips.empty())
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
    }
    if (!m_Clips.empty())
        m_Clips.pop_back();
    SetEventMouse(event, m_AbsMousePosition);
    SetEventDelta(event, Vector2f(m_AbsMousePosition.x - m_AbsPrevMousePosition.x,
                                  m_AbsMousePosition.y - m_AbsPrevMousePosition.y));
}

void GUIClipState::AbortEvent(InputEvent& event)
{
    // With the stack empty, Push and Pop only log an error until BeginEvent puts a root back.
    m_Clips.clear();
    SetEventMouse(event, m_AbsMousePosition);
    SetEventDelta(event, Vector2f(m_AbsMousePosition.x - m_AbsPrevMousePosition.x,
                                  m_AbsMousePosition.y - m_AbsPrevMousePosition.y));
}

void GUIClipState::Push(InputEvent& event, const Rectf& r, const Vector2f& s, const Vector2f& o, bool resetOffset)
{
    if (m_Clips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipRecord parent = m_Clips.back();
    const Rectf& pr = parent.physicalRect;
    const float absX = r.x + pr.x + parent.scrollOffset.x;
    const float absY = r.y + pr.y + parent.scrollOffset.y;
    const float left = std::max(absX, pr.x);
    const float top = std::max(absY, pr.y);
    const float right = std::min(absX + r.width, pr.x + pr.width);
    const float bottom = std::min(absY + r.height, pr.y + pr.height);
    // Cutting the left or top edge moves the corner but must not move the content, so the cut goes
    // into the offset as a negative amount. With an unscrolled parent at x 100 and a child at x
    // -20, absX is 80, left is 100 and offX is -20: the content still starts at 80.
    const float offX = (absX < pr.x ? absX - pr.x : 0.0f) + s.x;
    const float offY = (absY < pr.y ? absY - pr.y : 0.0f) + s.y;

    GUIClipRecord record;
    // The inner max gives a rectangle wholly outside its parent a size of zero instead of a
    // negative one.
    record.physicalRect = Rectf(left, top, std::max(left, right) - left, std::max(top, bottom) - top);
    record.screenRect = r;
    record.scrollOffset = Vector2f(offX, offY);
    record.globalScrollOffset = Vector2f(parent.globalScrollOffset.x + offX, parent.globalScrollOffset.y + offY);
    // With resetOffset the drawing origin is the content's start in root coordinates (80 in the
    // example above, if s is 0) plus o. Otherwise it is the parent's origin moved by o alone,
    // whatever r and s are.
    record.renderOffset = resetOffset ? Vector2f(offX + left + o.x, offY + top + o.y)
                                      : Vector2f(parent.renderOffset.x + o.x, parent.renderOffset.y + o.y);
    m_Clips.push_back(record);
    Apply(event, record);
}

void GUIClipState::Pop(InputEvent& event)
{
    if (m_Clips.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Clips.pop_back();
    Apply(event, m_Clips.back());
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverted into a local first, so that a refusal leaves the stored matrix and its inverse a
    // matching pair.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4General(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale "
                    "by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Clips.empty())
        Apply(event, m_Clips.back());
}

Vector2f GUIClipState::Clip(const Vector2f& p) const { return IntoTopRecord(ProjectGUIPoint(m_InverseMatrix, p)); }

Vector2f GUIClipState::ClipWithMatrix(const Matrix4x4f& matrix, const Vector2f& p) const
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4General(matrix, inverse))
        return Clip(p);
    return IntoTopRecord(ProjectGUIPoint(inverse, p));
}

Vector2f GUIClipState::IntoTopRecord(const Vector2f& q) const
{
    if (m_Clips.empty())
        return q;
    const GUIClipRecord& top = m_Clips.back();
    return Vector2f(q.x - top.scrollOffset.x - top.physicalRect.x, q.y - top.scrollOffset.y - top.physicalRect.y);
}

Vector2f GUIClipState::Unclip(const Vector2f& p) const
{
    if (m_Clips.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipRecord& top = m_Clips.back();
    const Vector2f q = ProjectGUIPoint(m_Matrix, p);
    return Vector2f(q.x + top.scrollOffset.x + top.physicalRect.x, q.y + top.scrollOffset.y + top.physicalRect.y);
}

void GUIClipState::Apply(InputEvent& event, const GUIClipRecord& record)
{
    // Clip reads the top of the stack, so the record must already be there when Apply is called.
    const Vector2f mouse = Clip(m_AbsMousePosition);
    SetEventMouse(event, mouse);
    m_MouseInside = record.physicalRect.Contains(ProjectGUIPoint(m_InverseMatrix, m_AbsMousePosition));
    // A wheel event carries its scroll amount in delta, which mouse movement must not overwrite.
    if (event.type != kGUIScrollWheel)
    {
        const Vector2f previous = Clip(m_AbsPrevMousePosition);
        SetEventDelta(event, Vector2f(mouse.x - previous.x, mouse.y - previous.y));
    }
    m_VisibleRect = Rectf(-record.scrollOffset.x, -record.scrollOffset.y, record.physicalRect.width,
                          record.physicalRect.height);
    if (event.type == kGUIRepaint)
        ApplyGUIClipToDevice(m_Matrix, record, m_VisibleRect);
}

Matrix4x4f ComputeGUIClipTextureMatrix(const Rectf& rect)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // 0.875 is 14/16 and 0.0625 is 1/16. A rectangle at x 10, 140 wide, gives sx 0.00625, so x 10
    // lands on 0.0625 and x 150 on 0.9375.
    const float sx = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    const float sy = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    Matrix4x4f m;
    for (float& cell : m.m_Data)
        cell = 0.0f;
    m.Get(0, 0) = sx;
    m.Get(0, 3) = 0.0625f - rect.x * sx;
    m.Get(1, 1) = sy;
    m.Get(1, 3) = 0.0625f - rect.y * sy;
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

void SetGUIClipRect(const Rectf& rect)
{
    if (!s_HasClipTextureRect || !(rect == s_ClipTextureRect))
    {
        s_ClipTextureMatrix = ComputeGUIClipTextureMatrix(rect);
        s_ClipTextureRect = rect;
        s_HasClipTextureRect = true;
    }
    // Sent on every call; an unchanged rectangle saves only the computation.
    SetDeviceGUIClipTextureMatrix(s_ClipTextureMatrix);
}

const Matrix4x4f& GetGUIClipTextureMatrix() { return s_ClipTextureMatrix; }
