// ShopListMenu's touch scrolling: following one finger, drags, holds and
// flicks, the eased snap onto the nearest row, jumps, the selection from
// the scroll offset, and the rows' layering and zoom by their distance
// from the selection line.
#include "Game/Menus/Shop/ShopListMenu.h"

#include "Game/Menus/Shop/AdEventMenu.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::GUITexture;
using KeltoEngine::Input;
using KeltoEngine::Mathf;
using KeltoEngine::Rect;
using KeltoEngine::Touch;
using KeltoEngine::TouchPhase;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using System::String;

namespace
{
// SetSelectedRow moves a row's notice from the first state to the second when the row becomes the
// selected one.
constexpr int32_t kAttentionState = 1, kSettledState = 2;
// Each eased step covers 25 fixed steps' worth of the remaining distance
// (half of it at 50 steps a second); below a tenth of a pixel it lands.
constexpr float kSnapRate = 25.0f;
constexpr float kSnapLanding = 0.1f;
// The zoom keeps the right edge and the vertical centre of the element.
constexpr int32_t kZoomAnchor = 2;
// The zoom reaches zoomFar when an element is three pitches away from its place on the selection
// line.
constexpr float kZoomPitches = 3.0f;

// Null for a child without a GUITexture; ForEachTexturedChild relies on that to skip it.
Ref<GUITexture> RowChildTexture(const Ref<Transform>& child)
{
    return child->get_gameObject()->GetComponent<GUITexture>();
}

// A canceled touch counts as released, so a drag that is cut short still snaps to a row.
bool IsShopTouchReleased(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

// body(row index, child, its GUI texture) for every child of the rows that
// has a GUI texture.
template<class Body>
void ForEachTexturedChild(const Ref<Array<KeltoEngine::GameObject>>& rows, Body body)
{
    for (int32_t j = 0; j < rows->Length(); ++j)
    {
        Ref<Transform> row = rows[j]->get_transform();
        for (int32_t k = 0; k < row->get_childCount(); ++k)
        {
            Ref<Transform> child = row->GetChild(k);
            Ref<GUITexture> texture = RowChildTexture(child);
            if (texture)
                body(j, child, texture);
        }
    }
}

void SetChildZ(const Ref<Transform>& child, int32_t z)
{
    const Vector3 p = child->get_localPosition();
    child->set_localPosition(Vector3(p.x, p.y, static_cast<float>(z)));
}
} // namespace

// Reads the touches, then advances a scroll in progress. A snap keeps moving and eased set until
// it lands, and touches are ignored for that long. A drag sets moving as well, but its step
// finishes within the same frame, so the next frame reads the finger again.
void ShopListMenu::Update()
{
    if (!started)
        InitSelection();
    const int32_t touches = Input::get_touchCount();
    if (touches == 0)
    {
        ResetTouch();
    }
    else if (!moving && !eased)
    {
        for (int32_t i = 0; i < touches && i <= 1; ++i)
        {
            const Touch t = Input::GetTouch(i);
            const Vector2 p = t.get_position();
            const TouchPhase phase = t.get_phase();
            if (!listRect.Contains(p))
            {
                // The followed finger may be lifted outside the list, and its drag must still end
                // in a snap.
                if (t.get_fingerId() == fingerId && IsShopTouchReleased(phase))
                    ReleaseTouch();
                continue;
            }
            // The last touch can take over. With finger 5 followed but now outside the list and
            // finger 7 inside it, 7 is followed from here on. While 5 is inside and comes first,
            // the break below keeps 7 out.
            if (fingerId == -1 || (i == touches - 1 && fingerId != t.get_fingerId()))
                fingerId = t.get_fingerId();
            if (t.get_fingerId() != fingerId)
                continue;
            if (phase == TouchPhase::Began || phase == TouchPhase::Stationary)
            {
                if (!dragging)
                {
                    NavHighlightListOnce();
                    pressTime += Mathf::Abs(KeltoEngine::Time::get_fixedDeltaTime());
                    // The press time grows once per frame in which the finger rests. Past holdTime
                    // the press is a hold, and held then blocks a drag until ResetTouch.
                    if (pressTime > holdTime)
                    {
                        held = true;
                        controller->SetListBusy();
                    }
                }
                lastTouch = p;
                break;
            }
            // Small moves leave lastTouch alone, so they add up: two moves of 3 pixels in a row
            // give 3 and then 6, and a slow drag still passes dragThreshold. Once dragging,
            // lastTouch follows the finger and the delta is one frame's movement.
            touchDelta = Vector2(p.x - lastTouch.x, p.y - lastTouch.y);
            if (phase == TouchPhase::Moved && !held && !dragging && Mathf::Abs(touchDelta.y) > dragThreshold)
            {
                dragging = true;
                controller->SetListBusy();
            }
            if (dragging)
            {
                lastTouch = p;
                pendingScroll = touchDelta.y * dragFactor;
                ClampScroll();
                fingerId = t.get_fingerId();
                pressTime = 0;
                moving = true;
                eased = false;
            }
            if (IsShopTouchReleased(phase))
            {
                // A flick that began and ended between two frames still drags.
                if (!held && !dragging && Mathf::Abs(touchDelta.y) > dragThreshold)
                {
                    pendingScroll = touchDelta.y * dragFactor;
                    ClampScroll();
                    dragging = true;
                    controller->SetListBusy();
                }
                ReleaseTouch();
            }
            break;
        }
    }
    if (moving)
        StepScroll(eased);
}

// Forgets the finger but not the scroll: moving, eased and pendingScroll are left alone, so a snap
// begun by ReleaseTouch goes on after the finger is gone.
void ShopListMenu::ResetTouch()
{
    fingerId = -1;
    lastTouch = Vector2(0, 0);
    touchDelta = Vector2(0, 0);
    dragging = false;
    pressTime = 0;
    held = false;
    controller->ClearListBusy();
}

// The order matters: the rest of the drag is applied first, the snap is measured from the
// resulting offset, and the reset comes last because it clears dragging.
void ShopListMenu::ReleaseTouch()
{
    StepScroll(false);
    if (dragging)
        SnapToSelection();
    ResetTouch();
}

// Moves the current category's rows by all of pendingScroll, or by a share of it when eased. At 50
// fixed steps a second, 100 pixels are covered as 50, 25, 12.5 and so on; after ten steps about
// 0.098 is left, which is below kSnapLanding, so the eleventh takes it whole and the scroll stops.
void ShopListMenu::StepScroll(bool easedStep)
{
    const float fraction = kSnapRate * KeltoEngine::Time::get_fixedDeltaTime();
    if (!easedStep)
        scrollStep = pendingScroll;
    else if (pendingScroll > 0)
        scrollStep = pendingScroll < kSnapLanding ? pendingScroll : Mathf::Lerp(0, pendingScroll, fraction);
    else
        scrollStep = pendingScroll > -kSnapLanding ? pendingScroll
                                                   : -Mathf::Lerp(0, Mathf::Abs(pendingScroll), fraction);
    if (scrollStep != 0)
    {
        ForEachTexturedChild(rows[category], [&](int32_t, const Ref<Transform>& child, const Ref<GUITexture>& texture) {
            const Rect r = texture->get_pixelInset();
            texture->set_pixelInset(Rect(r.get_x(), r.get_y() + scrollStep, r.get_width(), r.get_height()));
            // Must follow the move, since the zoom is worked out from the element's new position.
            ApplyRowZoom(child);
        });
        offsets[category] += scrollStep;
    }
    if (!easedStep)
    {
        StopScroll();
    }
    else if (pendingScroll > 0)
    {
        pendingScroll -= scrollStep;
        if (pendingScroll <= 0)
            StopScroll();
    }
    else
    {
        // A snap that starts exactly on its row has nothing to cover: the step is 0 and the scroll
        // ends here at once.
        pendingScroll -= scrollStep;
        if (pendingScroll >= 0)
            StopScroll();
    }
    UpdateSelection();
}

void ShopListMenu::StopScroll()
{
    moving = false;
    eased = false;
    pendingScroll = 0;
}

// Shortens pendingScroll so that the offset stays between minOffset and the category's maximum.
// With a maximum of 300 and an offset of 280, a pending 50 becomes 20.
void ShopListMenu::ClampScroll()
{
    const float o = offsets[category];
    if (pendingScroll > 0)
    {
        if (o + pendingScroll > maxOffsets[category])
            pendingScroll = maxOffsets[category] - o;
    }
    else if (o + pendingScroll < minOffset)
    {
        pendingScroll = minOffset - o;
    }
}

// Sets the target only; the eased steps run from Update. With a pitch of 40 and an offset of 95,
// the nearest row is 2 at offset 80, so -15 is left to scroll.
void ShopListMenu::SnapToSelection()
{
    UpdateSelection();
    pendingScroll = static_cast<float>(selectedRows[category]) * Pitch() - offsets[category];
    moving = true;
    eased = true;
}

// Moves to a row without easing. The distance is counted from the old selection, so the category's
// offset should be resting on that row: from row 1 to row 4 at a pitch of 40 is 120 pixels.
void ShopListMenu::JumpToRow(int32_t c, int32_t row)
{
    category = c;
    pendingScroll = static_cast<float>(row - selectedRows[c]) * Pitch();
    // Set before the step, so the selection update inside StepScroll finds no change and the
    // forced one below does the refresh, even for a jump to the same row.
    selectedRows[c] = row;
    StepScroll(false);
    UpdateSelectionFromOffset(true);
}

void ShopListMenu::UpdateSelection() { UpdateSelectionFromOffset(false); }

void ShopListMenu::UpdateSelectionFromOffset(bool force)
{
    // Rounds the offset to the nearest row. Nothing limits the result at the top, so the offset
    // must stay within the last row's range.
    const int32_t s = Mathf::Abs(Mathf::RoundToInt(offsets[category] / Pitch()));
    if (!force && selectedRows[category] == s)
        return;
    // Must precede the layering, because GetRowDepth measures from the selected row.
    SetSelectedRow(s);
    const Ref<String> iconName = String::New(kIconChild);
    const Ref<String> markName = String::New(kMarkChild);
    ForEachTexturedChild(rows[category], [&](int32_t j, const Ref<Transform>& child, const Ref<GUITexture>&) {
        if (child->get_name() == iconName)
            SetChildZ(child, GetRowDepth(j));
        else if (child->get_name() == markName)
            SetChildZ(child, GetRowDepth(j) + 1);
    });
    itemPanel->RefreshTabs();
    detailPanel->ShowSelectedItem();
}

void ShopListMenu::SetSelectedRow(int32_t row)
{
    selectedRows[category] = row;
    Ref<Array<int32_t>> notices = GameState::Statics().itemNoticeStates[category];
    // Done before RefreshMarks, which picks the mark from this notice.
    if (notices[row] == kAttentionState)
        notices[row] = kSettledState;
    RefreshMarks();
}

// Steps of two leave room for each row's mark just above its icon: with baseDepth 20 the selected
// row takes 20 and 21, its neighbours 18 and 19.
int32_t ShopListMenu::GetRowDepth(int32_t row) { return baseDepth - 2 * Mathf::Abs(row - selectedRows[category]); }

// Lowers row j by j pitches from wherever it is now, in every category. A second call would spread
// the rows again, so it suits rows that still share one position.
void ShopListMenu::LayoutRows()
{
    const float pitch = Pitch();
    for (int32_t i = 0; i < rows->Length(); ++i)
        ForEachTexturedChild(rows[i], [&](int32_t j, const Ref<Transform>& child, const Ref<GUITexture>& texture) {
            const Rect r = texture->get_pixelInset();
            texture->set_pixelInset(
                Rect(r.get_x(), r.get_y() - pitch * static_cast<float>(j), r.get_width(), r.get_height()));
            ApplyRowZoom(child);
        });
}

// Blends from zoomNear to zoomFar by the distance of the element's centre from its scaled design
// y. With a pitch of 40, a centre 60 pixels away gives t = 0.5. The child needs both a
// GuiElementLayout and a GUITexture; neither is checked.
void ShopListMenu::ApplyRowZoom(Ref<Transform> child)
{
    Ref<GuiElementLayout> layout = child->get_gameObject()->GetComponent<GuiElementLayout>();
    const Rect r = RowChildTexture(child)->get_pixelInset();
    const float home = layout->designY * ScreenScale::GetScaleY();
    const float t = Mathf::Abs(r.get_y() + r.get_height() / 2 - home) / (Pitch() * kZoomPitches);
    layout->SetExtraScaleAligned(kZoomAnchor, Mathf::Lerp(zoomNear, zoomFar, t));
}
} // namespace Game
