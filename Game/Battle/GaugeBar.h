#pragma once
// Game.GaugeBar: a GUI texture shown as a horizontal fill bar. Its pixel
// rectangle when the component starts is the full bar; a level out of a
// maximum narrows the width to full width x level / maximum (not clamped;
// an empty bar for a maximum of 0 or below), keeping the left edge (anchor
// 0) or the right edge (anchor 1) in place; another anchor moves nothing.
// A SetLevel before Start is drawn once Start has measured the bar.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using namespace Aotrun;

class GaugeBar : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GaugeBar, KeltoEngine::ScriptBehaviour)

    // The bar; taken from the own object in Awake when not set in the scene.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, texture);
    // Width and x of the rectangle when Start ran: the full bar.
    KELTO_FIELD(public, float, fullWidth);
    KELTO_FIELD(public, float, originX);
    KELTO_FIELD(public, float, maximum);
    KELTO_FIELD(public, int32_t, anchor);
    // Set by whichever of Start and SetLevel ran first.
    KELTO_FIELD(public, bool, ready);
    // The SetLevel that came before Start.
    KELTO_FIELD(public, float, pendingValue);
    KELTO_FIELD(public, float, pendingMaximum);

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, SetLevel, (float level, float max));
    // Stores the maximum without redrawing.
    KELTO_METHOD(public_virtual, void, SetMaximum, (float max));
    KELTO_METHOD(public_virtual, void, SetValue, (float level));
    KELTO_METHOD(public_virtual, void, SetAnchor, (int32_t newAnchor));
    KELTO_METHOD(public_virtual, void, ApplyLevel, (float level, float max));
};
} // namespace Game
