/*
 * Converts design coordinates into pixel insets and offsets for the current screen. Refresh
 * captures the design rectangle, ApplyLayout sets up ScreenScale for the chosen fit and writes the
 * placement, and AlignWithin resizes a texture around a fixed point when a zoom applies. Pivots,
 * viewSize and font size are scaled in place, so running the same step twice scales them twice.
 * GuiCameraViewport builds on the pivots of its frame's layout, which therefore has to be laid out
 * before Place.
 */
#include "Game/Toolkit/GuiElementLayout.h"

#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

// Single precision in the written order throughout: the placements must
// match the reference layouts pixel for pixel.
namespace Game
{
using KeltoEngine::Camera;
using KeltoEngine::Debug;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

namespace
{
float W() { return static_cast<float>(KeltoEngine::Screen::get_width()); }
float H() { return static_cast<float>(KeltoEngine::Screen::get_height()); }
// These helpers read ScreenScale at each call, so Setup has to come before any placement
// arithmetic.
float Sx() { return ScreenScale::GetScale(); }
float Sy() { return ScreenScale::GetScaleY(); }
float Ox() { return ScreenScale::GetOffsetX(); }
float Oy() { return ScreenScale::GetOffsetY(); }
float Wr() { return ScreenScale::GetWidthRatio(); }
float Hr() { return ScreenScale::GetHeightRatio(); }
float Rw() { return ScreenScale::GetReferenceWidth(); }
float Rh() { return ScreenScale::GetReferenceHeight(); }

constexpr int32_t kTexture = 0;
constexpr int32_t kText = 1;
} // namespace

void GuiElementLayout::ctor()
{
    fit = 1;
    extraScale = 1;
}

void GuiElementLayout::Start() { Refresh(); }

void GuiElementLayout::Refresh()
{
    if (referenceSource == 0)
    {
        if (elementKind == kTexture)
        {
            Ref<GUITexture> texture = GetComponent<GUITexture>();
            // Repeat wrapping would let filtering mix the opposite edge into the border of a
            // scaled image.
            if (Ref<KeltoEngine::Texture> image = texture->get_texture())
                image->set_wrapMode(KeltoEngine::TextureWrapMode::Clamp);
            const Rect inset = texture->get_pixelInset();
            // The design point is the pivot or the centre: an inset at x 100 gives 130 with a
            // pivot of 30, and also with no pivot and a width of 60. The authored pivot is saved
            // because layout overwrites pivotX and pivotY.
            if (usePivot)
            {
                savedPivotX = pivotX;
                savedPivotY = pivotY;
                designX = inset.get_x() + savedPivotX;
                designY = inset.get_y() + savedPivotY;
            }
            else
            {
                designX = inset.get_x() + inset.get_width() / 2;
                designY = inset.get_y() + inset.get_height() / 2;
            }
            designWidth = inset.get_width();
            designHeight = inset.get_height();
            if ((designWidth == 0 || designHeight == 0) && Debug::get_isDebugBuild())
                Debug::Log("GuiElementLayout: the GUI texture of "_s + get_gameObject()->get_name() +
                           " has no size"_s);
        }
        else if (elementKind == kText)
        {
            const Vector2 offset = GetComponent<GUIText>()->get_pixelOffset();
            designX = offset.x;
            designY = offset.y;
        }
    }
    ApplyLayout();
    if (extraScale != 1)
        ApplyAlignment();
}

void GuiElementLayout::ApplyLayout()
{
    // fitScale keeps the fitted axis' factor for alignment 9. With another fit value, the scale in
    // force and fitScale stay as they are.
    if (fit == 1)
    {
        ScreenScale::Setup(ScreenFit::FitHeight);
        fitScale = Sy();
    }
    else if (fit == 2)
    {
        ScreenScale::Setup(ScreenFit::FitWidth);
        fitScale = Sx();
    }
    const float x = designX, y = designY, w = designWidth, h = designHeight;
    if (elementKind == kTexture)
    {
        Ref<GUITexture> texture = GetComponent<GUITexture>();
        // The first flag set decides, in this order; anchor counts when none is set.
        if (fullScreen)
        {
            texture->set_pixelInset(Rect(0, 0, W(), H()));
        }
        else if (usePivot)
        {
            // The pivot becomes screen pixels before the inset uses it. At scale 2 without offset,
            // design x 130 and pivot 30 give a pivot of 60 and a left edge of 260 - 60 = 200.
            pivotX = pivotX * Sx();
            pivotY = pivotY * Sy();
            texture->set_pixelInset(Rect(Ox() + x * Sx() - pivotX, Oy() + y * Sy() - pivotY, w * Sx(), h * Sy()));
        }
        else if (placeByScreenRatio)
        {
            const Vector2 p = PlaceByScreenRatio();
            texture->set_pixelInset(Rect(p.x, p.y, w * Sx(), h * Sy()));
        }
        else if (placeWithoutOffset)
        {
            const Vector2 p = GetScaledPosition(false);
            texture->set_pixelInset(Rect(p.x, p.y, w * Sx(), h * Sy()));
        }
        else
        {
            PlaceByAnchor();
        }
    }
    else if (elementKind == kText)
    {
        Ref<GUIText> text = GetComponent<GUIText>();
        if (placeByScreenRatio)
            text->set_pixelOffset(Vector2(x * Wr(), y * Hr()));
        else if (placeWithoutOffset)
            text->set_pixelOffset(GetScaledPosition(true));
        else
            text->set_pixelOffset(Vector2(Ox() + x * Sx(), Oy() + y * Sy()));
        // Scales the size the text has now: 20 at scale 1.5 becomes 30.
        if (text->get_font()->get_name() == System::String::New(kScalableFontName))
            text->set_fontSize(ToInt32(static_cast<float>(text->get_fontSize()) * Sx()));
    }
}

// Starts from the scaled, offset placement; edgeMode then replaces x, y or both with a position
// stretched by the screen ratios. The size is still scaled by Sx and Sy, so the element can be
// smaller than its stretched slot.
Vector2 GuiElementLayout::PlaceByScreenRatio()
{
    const float x = designX, y = designY, w = designWidth, h = designHeight;
    float px = Ox() + x * Sx() - (w * Sx()) / 2;
    float py = Oy() + y * Sy() - (h * Sy()) / 2;
    const float nearX = (x - w / 2) * Wr();
    // Stretches the gap to the far edge. With W 1600, Rw 800, Wr 2 and Sx 1.5, x 700 and w 100
    // leave a gap of 50, stretched to 100: the right edge is at 1500, the left at 1350.
    const float farX = W() - (Rw() - (x + w / 2)) * Wr() - w * Sx();
    // The last term centres the element in its slot. With H 1200, Rh 600, Hr 2 and Sy 1.5, y 500
    // and h 100 give a slot from 900 to 1100, and 25 more centres the 150 pixels at 925.
    const float farY = H() - (Rh() - (y + h / 2)) * Hr() - h * Hr() + h * (Hr() - Sy()) / 2;
    const float nearY = (y - h / 2) * Hr() + h * (Hr() - Sy()) / 2;
    switch (edgeMode)
    {
    case 1:
        px = (x - w / 2) * Wr() + w * (Wr() - Sx()) / 2;
        break;
    case 2:
        px = W() - (Rw() - (x + w / 2)) * Wr() - w * Wr() + w * (Wr() - Sx()) / 2;
        break;
    case 3:
        py = farY;
        break;
    case 4:
        py = nearY;
        break;
    // The corner modes put x flush with the slot's outer edge, where modes 1 and 2 centre it; y is
    // centred as in modes 3 and 4.
    case 5:
        px = nearX;
        py = farY;
        break;
    case 6:
        px = nearX;
        py = nearY;
        break;
    case 7:
        px = farX;
        py = farY;
        break;
    case 8:
        px = farX;
        py = nearY;
        break;
    default:
        break;
    }
    return Vector2(px, py);
}

Vector2 GuiElementLayout::GetScaledPosition(bool forText)
{
    const float x = designX, y = designY, w = designWidth, h = designHeight;
    Vector2 p = forText ? Vector2(x * Sx(), y * Sy()) : Vector2(x * Sx() - w * Sx() / 2, y * Sy() - h * Sy() / 2);
    // Measures from the far edge instead: with Rw 800, Sx 1.5 and W 1600, x 1050 lies 150 before
    // the scaled width of 1200 and so moves to 1450.
    if (edgeMode == 2)
        p.x = W() - (Rw() * Sx() - p.x);
    return p;
}

void GuiElementLayout::PlaceByAnchor()
{
    const float x = designX, y = designY, w = designWidth, h = designHeight;
    Ref<GUITexture> texture = GetComponent<GUITexture>();
    const float width = w * Sx();
    const float height = h * Sy();
    switch (anchor)
    {
    case 0:
        texture->set_pixelInset(Rect(Ox() + x * Sx() - w * Sx() / 2, Oy() + y * Sy() - h * Sy() / 2, width, height));
        break;
    case 1:
        texture->set_pixelInset(Rect(0, 0, width, height));
        // Positive is height beyond the screen, negative is free space: 1000 pixels on a 900
        // screen give 100, on a 1200 screen -200.
        overflow = h * Sy() - H();
        break;
    case 2:
        texture->set_pixelInset(Rect(Ox() + x * Sx() - w * Sx() / 2, H() - h * Sy(), width, height));
        overflow = h * Sy() - H();
        break;
    case 5:
        // Centred; a design taller than the screen hangs over both edges.
        texture->set_pixelInset(Rect((W() - w * Sx()) / 2, -(h * Sy() - H()) / 2, width, height));
        overflow = (h * Sy() - H()) / 2;
        break;
    case 6:
        texture->set_pixelInset(Rect((W() - w * Sx()) / 2, 0, width, height));
        overflow = h * Sy() - H();
        break;
    case 7:
        texture->set_pixelInset(Rect((W() - w * Sx()) / 2, H() - h * Sy(), width, height));
        overflow = h * Sy() - H();
        break;
    default:
        break; // the authored inset stays
    }
}

// Written by anchors 1, 2, 5, 6 and 7; other placements leave the previous value.
float GuiElementLayout::GetOverflow() { return overflow; }

void GuiElementLayout::ApplyAlignment() { AlignWithin(alignment); }

void GuiElementLayout::AlignWithin(int32_t align)
{
    if (elementKind != kTexture || fullScreen)
        return;
    // Taken from the design size, so a new zoom replaces the old one instead of multiplying it.
    const float sw = designWidth * Sx() * extraScale;
    const float sh = designHeight * Sy() * extraScale;
    alignment = align;
    Ref<GUITexture> texture = GetComponent<GUITexture>();
    const Rect c = texture->get_pixelInset();
    float dx = 0, dy = 0;
    // The shift is the share of the size change that keeps the chosen point still. From width 100
    // to 150 it is -25 to hold the centre, 0 for the low edge and -50 for the far edge.
    switch (align)
    {
    case 0: dx = (c.get_width() - sw) / 2; dy = (c.get_height() - sh) / 2; break;
    case 1: dy = (c.get_height() - sh) / 2; break;
    case 2: dx = c.get_width() - sw; dy = (c.get_height() - sh) / 2; break;
    case 3: dx = (c.get_width() - sw) / 2; dy = c.get_height() - sh; break;
    case 4: dx = (c.get_width() - sw) / 2; break;
    case 5: dy = c.get_height() - sh; break;
    case 6: break;
    case 7: dx = c.get_width() - sw; dy = c.get_height() - sh; break;
    case 8: dx = c.get_width() - sw; break;
    case 9:
        // Holds the pivot point: inset x 200, pivot 60, saved pivot 30, fitScale 2 and zoom 1.5
        // give a new pivot of 90 and a shift of -30, and 170 + 90 is again 260. The shifts need
        // the old pivots, so they come first.
        dx = pivotX - savedPivotX * fitScale * extraScale;
        dy = pivotY - savedPivotY * fitScale * extraScale;
        pivotX = savedPivotX * fitScale * extraScale;
        pivotY = savedPivotY * fitScale * extraScale;
        break;
    default: break;
    }
    texture->set_pixelInset(Rect(c.get_x() + dx, c.get_y() + dy, sw, sh));
}

void GuiElementLayout::SetExtraScale(float scale) { SetExtraScaleAligned(alignment, scale); }

void GuiElementLayout::SetExtraScaleAligned(int32_t align, float scale)
{
    // An unchanged zoom ends here, so a different align on its own is neither applied nor stored.
    if (extraScale == scale)
        return;
    extraScale = scale;
    AlignWithin(align);
}

void GuiCameraViewport::ctor() { viewSize = Vector2(160, 160); }

void GuiCameraViewport::Awake() { CacheComponents(); }
void GuiCameraViewport::Start() { Place(); }
void GuiCameraViewport::Update() { KeepOnScreen(); }

void GuiCameraViewport::CacheComponents()
{
    viewCamera = GetComponent<Camera>();
    frameLayout = frame->GetComponent<GuiElementLayout>();
}

void GuiCameraViewport::Place()
{
    ScreenScale::Setup(ScreenFit::FitHeight);
    viewSize = viewSize * Sy();
    viewCamera->set_pixelRect(Rect((W() - viewSize.x) / 2, (H() - viewSize.y) / 2, viewSize.x, viewSize.y));
    const Rect inset = frame->get_pixelInset();
    // Puts the frame's pivot at half the view size: a view of 240 and a pivot of 150 give -30.
    frame->set_pixelInset(Rect(-(frameLayout->pivotX - viewSize.x / 2), -(frameLayout->pivotY - viewSize.y / 2),
                               inset.get_width(), inset.get_height()));
}

void GuiCameraViewport::KeepOnScreen()
{
    // A rect smaller than viewSize is taken as cut off at a screen edge: it gets the full size
    // back, moved inside. A full-size rect is left alone.
    const Rect r = viewCamera->get_pixelRect();
    // A tenth of a pixel of tolerance on the width: the rect reads back
    // rounded.
    if (static_cast<double>(r.get_width()) >= static_cast<double>(viewSize.x) - 0.1 && r.get_height() >= viewSize.y)
        return;
    float x = r.get_x();
    if (r.get_x() < 0)
        x = 0;
    else if (r.get_x() > W() - viewSize.x)
        x = W() - viewSize.x;
    float y = r.get_y();
    if (r.get_y() < 0)
        y = 0;
    else if (r.get_y() > H() - viewSize.y)
        y = H() - viewSize.y;
    viewCamera->set_pixelRect(Rect(x, y, viewSize.x, viewSize.y));
}

void GuiCameraViewport::SetZoom(float zoom)
{
    const Rect r = viewCamera->get_pixelRect();
    // zoom is relative to viewSize, not to the current rect, and the centre stays: 240 wide at x
    // 680 with zoom 1.5 becomes 360 at 620, centred on 800 both times.
    viewCamera->set_pixelRect(Rect(r.get_x() - (viewSize.x * zoom - r.get_width()) / 2, r.get_y() - (viewSize.y * zoom - r.get_height()) / 2,
                                   viewSize.x * zoom, viewSize.y * zoom));
    // Has to precede the lines below: it resizes the frame and, with alignment 9, changes the
    // pivots they read.
    frameLayout->SetExtraScale(zoom);
    const Rect inset = frame->get_pixelInset();
    frame->set_pixelInset(Rect(-(frameLayout->pivotX - viewSize.x * zoom / 2),
                               -(frameLayout->pivotY - viewSize.y * zoom / 2), inset.get_width(), inset.get_height()));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GuiElementLayout, "Assembly-CSharp", "Game", "GuiElementLayout") {}
KELTO_REGISTER_CLASS(Game::GuiCameraViewport, "Assembly-CSharp", "Game", "GuiCameraViewport") {}
