// GUIStyle: drawing a control - state choice, the nine-sliced background
// grown by the overflow, then the image and text placed inside the padding
// and clipped when asked. Repaint events only; main thread.

#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIContentPlacement.h"
#include "Runtime/IMGUI/GUIStyle_Local.h"
#include "Runtime/IMGUI/GUITextServices.h"
#include "Runtime/IMGUI/IMGUIDrawing_Local.h"
#include "Runtime/IMGUI/IMGUIState.h"

#include "Runtime/Textures/Texture.h"

#include "Runtime/Objects/PPtr.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rounds to the nearest whole pixel with halves going up: 2.5 gives 3 and -2.5 gives -2.
float SnapStyle(float v) { return std::floor(v + 0.5f); }

bool RectContainsPoint(const Rectf& r, float x, float y) { return r.Contains(x, y); }

// The intersection (empty when they do not meet).
Rectf IntersectGUIRects(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.GetXMax(), b.GetXMax());
    const float y1 = std::min(a.GetYMax(), b.GetYMax());
    // Clamping at 0 keeps sizes from going negative: spans 0 to 10 and 20 to 30 give x0 = 20 and
    // x1 = 10, hence width 0 instead of -10.
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

void RecordDraw(GUIDrawRecord::Kind kind, const Rectf& rect, int instanceID, const ColorRGBA& color,
                const Rectf& clipRect)
{
    if (std::vector<GUIDrawRecord>* recorder = GetGUIDrawRecorder())
        recorder->push_back(GUIDrawRecord{kind, rect, instanceID, color, clipRect});
}

void DrawStyleTexture(GUIDrawRecord::Kind kind, const Rectf& rect, int32_t instanceID, const ColorRGBA& color,
                      const RectOffset& border, const Rectf& clipRect)
{
    // Recorded before the texture is resolved, so a record exists even when the ID has no live
    // texture and nothing is drawn.
    RecordDraw(kind, rect, instanceID, color, clipRect);
    if (Texture* texture = PPtr<Texture>(instanceID).Dereference())
        DrawGUITextureClipped(rect, *texture, color, border.left, border.right, border.top, border.bottom);
}
} // namespace

// Scales the image, works out the size the whole block needs, then aligns that block in c by
// anchor and offset. p is the image position: 0 puts the image left of the text, 1 above it, 2
// shows the image only and 3 the text only. Another value returns the default placement.
GUIContentPlacement PlaceGUIContent(const Rectf& c, const Vector2f& image, const Vector2f& text, int32_t p,
                                    int32_t anchor, const Vector2f& offset)
{
    GUIContentPlacement placed;
    // The anchor counts row by row over a 3 by 3 grid, so each factor is 0, 0.5 or 1. Anchor 5
    // gives fx = 1 and fy = 0.5, the middle of the right edge.
    const float fx = static_cast<float>(anchor % 3) * 0.5f;
    const float fy = static_cast<float>(anchor / 3) * 0.5f;
    float iw = 0.0f;
    float ih = 0.0f;
    if (image.x > 0.0f)
    {
        float s = 1.0f;
        // The text keeps its size and the image gets the rest, never enlarged. With c at 100 by
        // 20, text 60 wide and an image of 80 by 40, min(40 / 80, 20 / 40) = 0.5 gives 40 by 20.
        // Text wider than c makes the first ratio negative, which the clamp turns into 0.
        if (p == 0)
            s = std::clamp(std::min((c.width - text.x) / image.x, c.height / image.y), 0.0f, 1.0f);
        else if (p == 1)
            s = std::clamp(std::min((c.height - text.y) / image.y, c.width / image.x), 0.0f, 1.0f);
        else if (p == 2)
            s = std::min({c.width / image.x, c.height / image.y, 1.0f});
        iw = SnapStyle(s * image.x);
        ih = SnapStyle(s * image.y);
    }
    float nw = 0.0f;
    float nh = 0.0f;
    switch (p)
    {
    case 0: nw = iw + text.x; nh = std::max(text.y, ih); break;
    case 1: nw = std::max(text.x, iw); nh = ih + text.y; break;
    case 2: nw = iw; nh = ih; break;
    case 3: nw = text.x; nh = text.y; break;
    default: return placed;
    }
    placed.needed = Vector2f(nw, nh);
    // A block larger than c overhangs by the same fractions: with c.width 100, nw 120 and fx 0.5
    // it starts 10 pixels left of c, equally far out on both sides.
    const float x0 = SnapStyle(c.x + fx * (c.width - nw) + offset.x);
    const float y0 = SnapStyle(c.y + fy * (c.height - nh) + offset.y);
    switch (p)
    {
    case 0:
        if (iw > 0.0f)
            placed.imageRect = Rectf(x0, y0 + (nh - ih) * 0.5f, iw, ih);
        // The text starts one pixel past a visible image, and at x0 when there is none.
        if (text.x > 0.0f)
            placed.textRect = Rectf(iw > 0.0f ? x0 + iw + 1.0f : x0, y0 + (nh - text.y) * 0.5f, text.x, text.y);
        break;
    case 1:
        placed.imageRect = Rectf(SnapStyle(x0 + (nw - iw) * 0.5f), y0, iw, ih);
        placed.textRect = Rectf(SnapStyle(x0 + (nw - text.x) * 0.5f), y0 + ih, text.x, text.y);
        break;
    case 2: placed.imageRect = Rectf(SnapStyle(x0 + (nw - iw) * 0.5f), y0, iw, ih); break;
    default: placed.textRect = Rectf(x0, y0, text.x, text.y); break;
    }
    return placed;
}

// Candidates are tried in rising priority: hover, then keyboard focus, then active. A state
// without a background does not count as a candidate, so a style defines only the looks it needs.
const GUIStyleState& GUIStyle::ChooseState(const IMGUIState& state, bool hover, bool active, bool on,
                                           bool focus) const
{
    const int32_t base = on ? kGUIStateOnNormal : kGUIStateNormal;
    const GUIStyleState& hoverState = states[base + 1];
    const GUIStyleState& activeState = states[base + 2];
    const GUIStyleState& focusedState = states[base + 3];
    const GUIStyleState* candidate = nullptr;
    if (hover && hoverState.HasBackground())
        candidate = &hoverState;
    // Focus without a focused background borrows the hover look, even when the mouse is elsewhere.
    if (focus)
    {
        if (focusedState.HasBackground())
            candidate = &focusedState;
        else if (hoverState.HasBackground())
            candidate = &hoverState;
    }
    // Active needs hover as well, so a held control stops looking pressed once the mouse leaves
    // it.
    if (active && hover && activeState.HasBackground())
        candidate = &activeState;
    // Being disabled overrides hover, focus and active; a control that is on still goes to its
    // on-normal state below.
    if (!state.enabled)
        candidate = &states[kGUIStateNormal];

    const GUIStyleState* result = nullptr;
    if (!on)
        result = candidate ? candidate : &states[kGUIStateNormal];
    else
        result = candidate && candidate->HasBackground() && state.enabled ? candidate : &states[kGUIStateOnNormal];
    // A chosen state without a background gives way to the normal one, text colour included.
    return result->HasBackground() ? *result : states[kGUIStateNormal];
}

void GUIStyle::Draw(IMGUIState& state, const Rectf& r, const GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const
{
    const float w = fixedWidth != 0.0f ? fixedWidth : r.width;
    const float h = fixedHeight != 0.0f ? fixedHeight : r.height;
    const float x0 = SnapStyle(r.x);
    const float y0 = SnapStyle(r.y);
    // The size is the difference of two snapped edges, not a snapped size, so neighbours sharing
    // an edge stay flush. With x 0.4 and width 10.3 the edges are 0 and 11, hence 11, where
    // snapping the width alone would give 10.
    const Rectf snapped(x0, y0, SnapStyle(r.x + w) - x0, SnapStyle(r.y + h) - y0);
    const Rectf& visible = state.clip.GetVisibleRect();
    // Only the vertical extent is tested here; what lies outside sideways is left to the clip
    // rectangle.
    if (snapped.GetYMax() < visible.y || snapped.y > visible.y + visible.height)
        return;
    // The shared switch masks the caller's hover, so controls beneath a window do not light up.
    // The active look goes with it, since ChooseState asks for both.
    const GUIStyleState& chosen =
        ChooseState(state, isHover && state.shared->hoverEnabled, isActive, on, hasKeyboardFocus);

    // Background.
    SetGUIClipRect(visible);
    if (chosen.HasBackground())
    {
        ColorRGBA color = state.color * state.backgroundColor;
        if (!state.enabled)
            color.a *= 0.5f;
        DrawStyleTexture(GUIDrawRecord::kBackground, GetOverflow().Add(snapped), chosen.background.instanceID, color,
                         GetBorder(), visible);
    }

    // Content.
    ColorRGBA base = state.color * state.contentColor;
    ColorRGBA textColor = chosen.textColor * base;
    if (!state.enabled)
    {
        base.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    const Rectf contentRect = GetContentRect(snapped);
    GUITextRequest request;
    Vector2f textSize(0.0f, 0.0f);
    const bool wantsText = imagePosition != kGUIImageOnly && content.HasText() && !GUIStyleHasNoText(*this);
    if (wantsText)
    {
        request = MakeGUITextRequest(*this, content, contentRect, GUIColorToRGBA32(textColor));
        const GUITextServices& services = GetGUITextServices();
        // A missing service or a failed measurement counts as empty text: the text rectangle gets
        // no width and the text is skipped further down.
        if (!services.measure || !services.measure(request, &textSize))
            textSize = Vector2f(0.0f, 0.0f);
    }
    const Vector2f imageSize = imagePosition != kGUITextOnly ? GetGUIImageSize(content.image) : Vector2f(0.0f, 0.0f);
    const GUIContentPlacement placed =
        PlaceGUIContent(contentRect, imageSize, textSize, imagePosition, alignment, contentOffset);

    Rectf clipRect = visible;
    // The needed size leaves out contentOffset, so shifting content that fits does not by itself
    // cause clipping.
    const bool clipped =
        textClipping != 0 && (contentRect.width < placed.needed.x || contentRect.height < placed.needed.y);
    if (clipped)
    {
        const Rectf moved(contentRect.x + contentOffset.x + clipOffset.x, contentRect.y + contentOffset.y + clipOffset.y,
                          contentRect.width, contentRect.height);
        clipRect = IntersectGUIRects(moved, visible);
        // None of the content can show, so image and text are skipped; the background has been
        // drawn by now.
        if (clipRect.width <= 0.0f || clipRect.height <= 0.0f)
        {
            SetGUIClipRect(visible);
            return;
        }
        SetGUIClipRect(clipRect);
    }
    else
    {
        SetGUIClipRect(visible);
    }
    if (placed.textRect.width > 0.0f && wantsText)
    {
        // Text has no texture, hence ID 0. The record is made even when no draw service is
        // installed.
        RecordDraw(GUIDrawRecord::kText, placed.textRect, 0, textColor, clipRect);
        if (const GUITextServices& services = GetGUITextServices(); services.draw)
            services.draw(request, placed.textRect);
    }
    if (placed.imageRect.width > 0.0f)
        DrawStyleTexture(GUIDrawRecord::kImage, placed.imageRect, content.image, base, RectOffset(), clipRect);
    // Puts the wider clip back so that the narrowed one does not carry over to whatever is drawn
    // next.
    if (clipped)
        SetGUIClipRect(visible);
}

// Derives the flags for Draw from the mouse, the hot control and the keyboard focus, then
// publishes the tooltip.
void GUIStyle::DrawWithControlID(IMGUIState& state, const Rectf& r, const GUIContent& content, int32_t controlID,
                                 bool on) const
{
    const InputEvent& event = state.GetEvent();
    const bool over = RectContainsPoint(r, event.mousePosition[0], event.mousePosition[1]);
    const int32_t hot = state.shared->hotControl;
    bool isHover = false;
    bool overInClip = false;
    if (over && state.clip.IsMouseInside())
    {
        state.mouseUsed = true;
        // While another control is hot this one does not hover, so dragging across it leaves it
        // unlit.
        isHover = hot == controlID || hot == 0;
        overInClip = true;
    }
    const bool hasKeyboardFocus = controlID == state.keyboardControl && state.enabled && state.windowHasFocus;
    const bool isActive = hot == controlID && over && state.enabled;
    Draw(state, r, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.HasTooltip())
    {
        // A hot control keeps its tooltip even after the mouse has left it.
        if (isActive || overInClip || hot == controlID)
            state.SetMouseTooltip(content.tooltip);
        if (hasKeyboardFocus)
            state.SetKeyboardTooltip(content.tooltip);
    }
}
