/*
 * Switches GUI textures on and off as asked and moves one of them to where a world point appears
 * on the screen. Each call takes effect at once, and the only state kept here between calls is the
 * hint's picture counter; whether a marker is shown is read from and written to the texture
 * itself.
 */
#include "Game/Battle/Player/ScreenMarkers.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace Markers
{
// The target marker's corner from the point.
constexpr float kOffset = 100;
} // namespace Markers

void ScreenMarkers::Start() { CheckReferences(); }

void ScreenMarkers::CheckReferences()
{
    if (!KeltoEngine::Debug::get_isDebugBuild())
        return;
    const struct
    {
        Ref<GUITexture> marker;
        const char* text;
    } checks[] = {
        {hint, "ScreenMarkers: the hint marker is missing"},
        {marker1, "ScreenMarkers: marker 1 is missing"},
        {marker2, "ScreenMarkers: marker 2 is missing"},
        {marker3, "ScreenMarkers: marker 3 is missing"},
        {marker4, "ScreenMarkers: marker 4 is missing"},
        {marker5, "ScreenMarkers: marker 5 is missing"},
        {targetMarker, "ScreenMarkers: the target marker is missing"},
    };
    for (const auto& check : checks)
        if (!check.marker)
            KeltoEngine::Debug::LogError(System::String::New(check.text));
}

void ScreenMarkers::HideHint() { hint->set_enabled(false); }

void ScreenMarkers::ToggleHint()
{
    // The texture's own flag is the state, so a hint hidden through HideHint is shown again by the
    // next toggle.
    if (hint->get_enabled())
    {
        SetHintVisible(false);
        return;
    }
    // The picture is set before the counter moves on, and hiding does not count. With two pictures
    // the shows use 0, 1, 2 and so on; from 2 on the second picture stays.
    SetHintFrame(hintFrameCount);
    hintFrameCount += 1;
    SetHintVisible(true);
}

void ScreenMarkers::SetHintFrame(int32_t index)
{
    if (index < hintFrames->Length())
        hint->set_texture(hintFrames[index]);
}

void ScreenMarkers::SetHintVisible(bool visible) { hint->set_enabled(visible); }
void ScreenMarkers::SetMarker1Visible(bool visible) { marker1->set_enabled(visible); }
void ScreenMarkers::SetMarker2Visible(bool visible) { marker2->set_enabled(visible); }
void ScreenMarkers::SetMarker3Visible(bool visible) { marker3->set_enabled(visible); }
void ScreenMarkers::SetMarker4Visible(bool visible) { marker4->set_enabled(visible); }
void ScreenMarkers::SetMarker5Visible(bool visible) { marker5->set_enabled(visible); }

void ScreenMarkers::ShowTargetMarker(bool visible, Vector3 position)
{
    if (position != Vector3(0, 0, 0))
    {
        const Vector3 s = KeltoEngine::Camera::get_main()->WorldToScreenPoint(position);
        Rect inset = targetMarker->get_pixelInset();
        // A screen point of (480, 320) puts the corner at (380, 420). The Rect is a local value,
        // so each change counts only once it is written back.
        inset.set_x(s.x - Markers::kOffset);
        targetMarker->set_pixelInset(inset);
        inset = targetMarker->get_pixelInset();
        inset.set_y(s.y + Markers::kOffset);
        targetMarker->set_pixelInset(inset);
        inset = targetMarker->get_pixelInset();
        // On a 1024 wide screen a 200 wide marker may start at 824 at most: -40 becomes 0 and 900
        // becomes 824. The height is not limited.
        const float right = static_cast<float>(KeltoEngine::Screen::get_width()) - inset.get_width();
        if (inset.get_x() < 0)
            inset.set_x(0);
        else if (inset.get_x() > right)
            inset.set_x(right);
        targetMarker->set_pixelInset(inset);
    }
    // Hiding with a nonzero position still moves the marker, so a later show with a zero position
    // uses that place.
    targetMarker->set_enabled(visible);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ScreenMarkers, "Assembly-CSharp", "Game", "ScreenMarkers") {}
