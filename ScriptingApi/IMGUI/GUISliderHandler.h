#pragma once
// GUISliderHandler runs one slider for one event and returns its new value:
// a thumb moved along a track between start and end (start may exceed end,
// which reverses the direction). size is the thumb's extent in value units,
// 0 for a plain slider. A press on the thumb grabs it; on the track it jumps
// the thumb under the pointer (size 0) or pages by 0.9 of size toward the
// pointer, again after 250 ms and then every 30 ms of real time while held.
// With start equal to end the thumb sits at the track's start, presses are
// ignored and the hot control is left alone.
//
// GUISliderDragState is what one slider keeps between events (in the
// control state cache, by control ID).
//
// Thread: main thread only, inside GUI passes.

#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIStyle;

class GUISliderDragState : public System::Object
{
    KELTO_MANAGED_CLASS(GUISliderDragState, System::Object)

public:
    // Pointer offset along the axis from the track's start when the drag began.
    KELTO_FIELD(public, float, grabOffset);
    KELTO_FIELD(public, float, grabValue);
    KELTO_FIELD(public, bool, dragging);
};

struct GUISliderHandler
{
    KELTO_VALUE_STRUCT(GUISliderHandler)
    KELTO_FIELD(private, Rect, position);
    KELTO_FIELD(private, float, value);
    KELTO_FIELD(private, float, size);
    KELTO_FIELD(private, float, start);
    KELTO_FIELD(private, float, end);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, trackStyle);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, thumbStyle);
    KELTO_FIELD(private, bool, horizontal);
    KELTO_FIELD(private, int32_t, controlId);

public:
    GUISliderHandler(Rect position, float value, float size, float start, float end, Aotrun::Ref<GUIStyle> trackStyle,
                     Aotrun::Ref<GUIStyle> thumbStyle, bool horizontal, int32_t controlId);

    // The value after the current event; unchanged with a null style.
    KELTO_METHOD(public, float, Process, ());

    // The thumb's rectangle (drawn and hit-tested; the hit area is at least
    // 12 x 12 around it).
    Rect ThumbRect() const;
    float PixelsPerUnit() const;

private:
    float OnPress();
    float OnDrag();
    float OnRelease();
    float OnPaint();

    float ThumbLength() const;
    float TrackPaddingAlong() const;
    float ClampValue(float v) const;
    float ClampedValue() const { return ClampValue(value); }
    Rect ThumbHitRect() const;
    float MouseAlong() const;
    float PointerOffset() const;
    float ThumbFarEdge() const;
    int32_t PressSide() const;
    float ValueAtPointer() const;
    float PagedValue() const;
    bool PagesOnTrackPress() const;
    bool HasNoRange() const { return start == end; }
    Aotrun::Ref<GUISliderDragState> DragState() const;
    void BeginDrag(float v) const;
};
} // namespace KeltoEngine
