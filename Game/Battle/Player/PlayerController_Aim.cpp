// PlayerController's aim placement and recoil. The aim point is where the
// view that follows it stands: the weapon picture in the normal view; in
// the scope view the scope overlay, the scope camera's viewport (centred on
// the point) and the scope anchor under it, at which the scope camera looks.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/System/Convert.h"

namespace Game
{
using KeltoEngine::Camera;
using KeltoEngine::GUITexture;
using KeltoEngine::Mathf;
using KeltoEngine::Rect;
using KeltoEngine::Screen;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerAim
{
float ScreenWidth() { return static_cast<float>(Screen::get_width()); }
float ScreenHeight() { return static_cast<float>(Screen::get_height()); }
} // namespace PlayerAim

// Inverse of the placement in AimAt, which subtracts the same pivot: an inset at (300, 200) with
// pivot (64, 32) gives the point (364, 232), and AimAt(364, 232) puts the inset back at (300,
// 200).
Vector2 PlayerController::AimPointOf(const Ref<GUITexture>& view, const Ref<GuiElementLayout>& layout)
{
    const Rect inset = view->get_pixelInset();
    return Vector2(inset.get_x() + layout->pivotX, inset.get_y() + layout->pivotY);
}

Vector2 PlayerController::ClampToRect(Vector2 point, Rect bounds)
{
    return Vector2(Mathf::Clamp(point.x, bounds.get_x(), bounds.get_width()),
                   Mathf::Clamp(point.y, bounds.get_y(), bounds.get_height()));
}

// Takes an absolute point and moves whatever shows the aim in the current view. The point is
// limited before anything is placed, so a later AimPointOf reads back the limited point, not the
// requested one.
void PlayerController::AimAt(Vector2 point)
{
    if (scopeMode)
    {
        Rect r = scopeCamera->get_pixelRect();
        const float halfWidth = r.get_width() / 2;
        const float halfHeight = r.get_height() / 2;
        // Keeps the whole viewport on screen, with the upper limit lowered by recoilKick. On a 960
        // x 640 screen with a 200 x 200 viewport and a kick of 20, x stays in 100 to 860 and y in
        // 100 to 520.
        point = ClampToRect(point, Rect(halfWidth, halfHeight, PlayerAim::ScreenWidth() - halfWidth,
                                        PlayerAim::ScreenHeight() - halfHeight - recoilKick));
        Rect overlay = scopeOverlay->get_pixelInset();
        overlay.set_x(point.x - scopeOverlayComponent->pivotX);
        scopeOverlay->set_pixelInset(overlay);
        overlay = scopeOverlay->get_pixelInset();
        overlay.set_y(point.y - scopeOverlayComponent->pivotY);
        scopeOverlay->set_pixelInset(overlay);
        // A viewport rectangle starts at its lower left corner, so half its size is taken off to
        // centre it on the point.
        r.set_x(point.x - halfWidth);
        scopeCamera->set_pixelRect(r);
        r = scopeCamera->get_pixelRect();
        r.set_y(point.y - halfHeight);
        scopeCamera->set_pixelRect(r);
        const float depth = System::Convert::ToSingle(scopeDepth.Get());
        // The z passed in is the distance from the main camera at which the screen point is turned
        // into a world position.
        const Vector3 world = Camera::get_main()->ScreenToWorldPoint(Vector3(point.x, point.y, depth));
        Ref<Transform> anchor = scopeAnchor->get_transform();
        Vector3 position = anchor->get_position();
        // Only x and y follow the aim; the anchor keeps its own world z.
        position.x = world.x;
        anchor->set_position(position);
        position = anchor->get_position();
        position.y = world.y;
        anchor->set_position(position);
        // Must come after the anchor has moved, or the scope camera would face the previous aim
        // point.
        scopeCamera->get_transform()->LookAt(anchor);
        return;
    }
    // Keys and the stick may push the aim off the screen; touches on the pad
    // cannot.
    const bool keysAiming = keyInput && (keyInput->IsStickHeld() || keyInput->GetButtonMask() != 0);
    if (controlMode == 0 || keysAiming)
        point = ClampToRect(point, Rect(0, 0, PlayerAim::ScreenWidth(), PlayerAim::ScreenHeight()));
    Rect inset = currentWeaponImage->get_pixelInset();
    inset.set_x(point.x - weaponImageComponent->pivotX);
    currentWeaponImage->set_pixelInset(inset);
    inset = currentWeaponImage->get_pixelInset();
    inset.set_y(point.y - weaponImageComponent->pivotY);
    currentWeaponImage->set_pixelInset(inset);
}

// Starts from the view's present position, so the part of an earlier move cut off at a limit is
// not carried into the next one.
void PlayerController::MoveAim(Vector2 delta)
{
    const Vector2 current = scopeMode ? AimPointOf(scopeOverlay, scopeOverlayComponent)
                                      : AimPointOf(currentWeaponImage, weaponImageComponent);
    AimAt(current + delta);
}

void PlayerController::AfterShot()
{
    if (scopeMode)
    {
        // A shot during a running recoil first takes back what is left of the old offset;
        // overwriting recoilOffset.y without this would leave that remainder in the aim.
        if (recoiling)
            EndRecoil();
        recoilOffset.y = KeltoEngine::Random::Range(0.0f, recoilKick);
        MoveAim(recoilOffset);
    }
    recoiling = true;
    recoilTimer = 0;
}

void PlayerController::StepRecoil()
{
    const float t = recoilTimer / recoilDuration;
    if (scopeMode)
    {
        // The fraction applies to the offset still left, not to the original kick: with 20 left, t
        // = 0.25 takes 5 and leaves 15, then t = 0.5 takes 7.5.
        const Vector2 back = recoilOffset * Mathf::Clamp01(t);
        recoilOffset = recoilOffset - back;
        recoilTimer += KeltoEngine::Time::get_deltaTime();
        if (recoilTimer <= recoilDuration)
            MoveAim(Vector2(-back.x, -back.y));
        else
            EndRecoil();
        return;
    }
    // The picture starts at recoilScale and shrinks evenly to normal size: from 1.2, half the
    // duration gives 1.1.
    const float s = Mathf::Lerp(recoilScale, 1.0f, t);
    recoilTimer += KeltoEngine::Time::get_deltaTime();
    if (recoilTimer <= recoilDuration)
        weaponImageComponent->SetExtraScale(s);
    else
        EndRecoil();
}

void PlayerController::EndRecoil()
{
    recoiling = false;
    if (scopeMode)
    {
        MoveAim(Vector2(-recoilOffset.x, -recoilOffset.y));
        // Cleared so that a repeated call moves nothing, and so that the next kick, which sets
        // only y, starts with x at 0.
        recoilOffset = Vector2(0, 0);
        return;
    }
    weaponImageComponent->SetExtraScale(1.0f);
}
} // namespace Game
