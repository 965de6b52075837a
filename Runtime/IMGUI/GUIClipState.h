#pragma once
// GUIClipState: the stack of open clip rectangles (groups, scroll views,
// windows) of the immediate-mode GUI during one event. Converts the mouse
// between screen and clip coordinates, keeps the GUI matrix scripts set, and
// on repaint events programs the graphics device so that vertices given in
// clip coordinates land in the right pixels, masked by the clip texture.
// Lives inside IMGUIState; main thread only.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstddef>
#include <vector>

struct InputEvent;

struct GUIClipRecord
{
    Rectf physicalRect;         // visible area in root coordinates, cut by every parent
    Rectf screenRect;           // as pushed (parent coordinates)
    Vector2f scrollOffset;      // content origin from physicalRect's corner, plus the pushed scroll
    Vector2f globalScrollOffset; // sum of scrollOffset down from the root
    Vector2f renderOffset;      // device origin of the content for drawing
};

class GUIClipState
{
public:
    GUIClipState();

    // Records the event's mouse, resets the matrices, pushes the root record
    // (clip coordinates equal screen coordinates) and applies it.
    void BeginEvent(InputEvent& event);
    // Balance check (logged unless the event is ignored or used), pops one
    // record, restores the event's mouse position and delta.
    void EndEvent(InputEvent& event);
    void Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    // A singular matrix is refused (logged) and nothing changes.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    // Screen to clip coordinates of the top record, and back; Unclip gives
    // (0, 0) with an empty stack.
    Vector2f Clip(const Vector2f& point) const;
    Vector2f Unclip(const Vector2f& point) const;
    // Clip as if matrix were the GUI matrix (a singular one: the current).
    Vector2f ClipWithMatrix(const Matrix4x4f& matrix, const Vector2f& point) const;
    // Recomputes the event's mouse, the visible rectangle and, on repaint,
    // the device state for the record (the new top).
    void Apply(InputEvent& event, const GUIClipRecord& record);
    // Drops every record.
    void Clear() { m_Clips.clear(); }
    // Ends an event a script exception cut short: every record dropped
    // unchecked, the mouse restored as EndEvent does.
    void AbortEvent(InputEvent& event);

    size_t GetCount() const { return m_Clips.size(); }
    const GUIClipRecord& GetRecord(size_t index) const { return m_Clips[index]; }
    // (-top.scrollOffset, top.physicalRect size).
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInside() const { return m_MouseInside; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsMousePosition; }

private:
    // A point in root coordinates (after the inverse GUI matrix) into the
    // top record's content coordinates.
    Vector2f IntoTopRecord(const Vector2f& point) const;

    std::vector<GUIClipRecord> m_Clips;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsMousePosition;
    Vector2f m_AbsPrevMousePosition;
    Rectf m_VisibleRect;
    bool m_MouseInside = false;
};

// The 2D projection of a point through M (w-divided; (0, 0) when w is ~0).
Vector2f ProjectGUIPoint(const Matrix4x4f& matrix, const Vector2f& point);

// The clip texture matrix that maps rect (clip coordinates) onto texels 1 to
// 14 of the 16 x 16 clip texture; a side of 0 or less gives an infinite scale
// (everything clipped).
Matrix4x4f ComputeGUIClipTextureMatrix(const Rectf& rect);
// Stores that matrix as the device's GUI clip texture matrix (without a
// device it is only remembered).
void SetGUIClipRect(const Rectf& rect);
// The matrix the last SetGUIClipRect computed.
const Matrix4x4f& GetGUIClipTextureMatrix();
