/*
 * Draws a level by resizing the texture's pixel rectangle against the size measured in Start.
 * SetLevel and SetValue go through ApplyLevel, which also keeps the maximum so that SetValue needs
 * only a level.
 */
#include "Game/Battle/GaugeBar.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;

void GaugeBar::Awake()
{
    if (!texture)
        texture = GetComponent<GUITexture>();
}

void GaugeBar::Start()
{
    const Rect inset = texture->get_pixelInset();
    originX = inset.get_x();
    fullWidth = inset.get_width();
    if (ready)
        ApplyLevel(pendingValue, pendingMaximum);
    else
        ready = true;
    if (anchor != 0)
        SetAnchor(anchor);
}

void GaugeBar::SetLevel(float level, float max)
{
    if (ready)
    {
        ApplyLevel(level, max);
        return;
    }
    pendingValue = level;
    pendingMaximum = max;
    ready = true;
}

void GaugeBar::SetMaximum(float max) { maximum = max; }

void GaugeBar::SetValue(float level) { ApplyLevel(level, maximum); }

void GaugeBar::SetAnchor(int32_t newAnchor)
{
    anchor = newAnchor;
    if (newAnchor != 0 && newAnchor != 1)
        return;
    Rect inset = texture->get_pixelInset();
    // With x 10, full width 200 and a current width of 50, anchor 1 gives x = 10 + 200 - 50 = 160,
    // so the right edge stays at 210.
    inset.set_x(newAnchor == 0 ? originX : originX + fullWidth - inset.get_width());
    texture->set_pixelInset(inset);
}

void GaugeBar::ApplyLevel(float level, float max)
{
    maximum = max;
    Rect inset = texture->get_pixelInset();
    // Written as "max > 0" so that a NaN maximum also draws an empty bar.
    inset.set_width(max > 0.0f ? level * fullWidth / max : 0.0f);
    texture->set_pixelInset(inset);
    // A new width shifts the right edge, so a right-anchored bar needs its x worked out again; the
    // left edge is unaffected.
    if (anchor == 1)
        SetAnchor(1);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GaugeBar, "Assembly-CSharp", "Game", "GaugeBar") {}
