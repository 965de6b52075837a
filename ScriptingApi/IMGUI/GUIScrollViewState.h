#pragma once
// GUIScrollViewState: what one scroll view keeps across events (in the
// control state cache, by control ID): its rectangle, content rectangle and
// scroll position from the last begin, the visible area after the
// scrollbars, and a scroll position set by the mouse wheel that the next
// begin takes in place of its argument.
//
// Thread: main thread only.

#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIScrollViewState : public System::Object
{
    KELTO_MANAGED_CLASS(GUIScrollViewState, System::Object)

public:
    KELTO_FIELD(public, Rect, position);
    // x and y of the content rectangle; width and height of the visible area.
    KELTO_FIELD(public, Rect, viewport);
    KELTO_FIELD(public, Rect, contentRect);
    KELTO_FIELD(public, Vector2, scrollPosition);
    // The wheel set scrollPosition; the next begin uses it.
    KELTO_FIELD(public, bool, applyPending);
};
} // namespace KeltoEngine
