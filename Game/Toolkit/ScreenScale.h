#pragma once
// Game.ScreenScale: the one source of resolution independence of the game's
// screen-space UI. Screens are authored in reference pixels of a phone
// (960 x 640) or tablet (1024 x 768) layout; the layout is picked once per
// run from the screen's aspect, and Setup turns the current screen size into
// scales, letterbox offsets, a size class and scaled unit sizes.
//
// Static state only; main thread.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

KELTO_ENUM(ScreenFit, int32_t, Stretch = 0, FitHeight = 1, FitWidth = 2)

class ScreenScale : public System::Object
{
    KELTO_MANAGED_CLASS(ScreenScale, System::Object)

    // Chooses the reference layout once per run. Before the display exists
    // (a screen of no size) it decides nothing: the phone answer stands and
    // the next detection decides.
    KELTO_METHOD(public_static, void, DetectLayout, ());
    KELTO_METHOD(public_static, bool, IsTabletLayout, ());
    KELTO_METHOD(public_static, void, Setup, (ScreenFit fit));
    KELTO_METHOD(public_static, void, SetupScaleX, (ScreenFit fit));
    KELTO_METHOD(public_static, void, SetupScaleY, (ScreenFit fit));
    KELTO_METHOD(public_static, void, UpdateOffsets, (ScreenFit fit));
    KELTO_METHOD(public_static, void, UpdateSizeClass, ());
    // Multiplies every element in place by the unit size of fit; returns values.
    KELTO_METHOD(public_static, Ref<Array<float>>, ScaleValues, (ScreenFit fit, Ref<Array<float>> values));
    KELTO_METHOD(public_static, void, SetReferenceSize, (int32_t height, int32_t width));
    KELTO_METHOD(public_static, float, GetReferenceWidth, ());
    KELTO_METHOD(public_static, float, GetReferenceHeight, ());
    KELTO_METHOD(public_static, float, GetScale, ());
    KELTO_METHOD(public_static, float, GetScaleY, ());
    KELTO_METHOD(public_static, float, GetOffsetX, ());
    KELTO_METHOD(public_static, float, GetOffsetY, ());
    KELTO_METHOD(public_static, float, GetWidthRatio, ());
    KELTO_METHOD(public_static, float, GetHeightRatio, ());
    KELTO_METHOD(public_static, int32_t, GetSizeClass, ());

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, bool, isTablet);
        KELTO_FIELD(public, bool, layoutDetected);
        KELTO_FIELD(public, float, referenceHeight);
        KELTO_FIELD(public, float, referenceWidth);
        KELTO_FIELD(public, float, scaleX);
        KELTO_FIELD(public, float, scaleY);
        KELTO_FIELD(public, float, offsetX);
        KELTO_FIELD(public, float, offsetY);
        KELTO_FIELD(public, int32_t, sizeClass);
        KELTO_FIELD(public, float, unitSize);
        KELTO_FIELD(public, float, unitSizeX);
        KELTO_FIELD(public, float, unitSizeY);
        KELTO_FIELD(public, float, sizeX32);
        KELTO_FIELD(public, float, sizeX48);
        KELTO_FIELD(public, float, sizeX80);
        KELTO_FIELD(public, float, sizeX96);
        KELTO_FIELD(public, float, sizeX128);
        KELTO_FIELD(public, float, sizeY32);
        KELTO_FIELD(public, float, sizeY48);
        KELTO_FIELD(public, float, sizeY80);
        KELTO_FIELD(public, float, sizeY96);
        KELTO_FIELD(public, float, sizeY128);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

private:
    static void SetUnitSizes(ScreenFit fit);
    // The ten multiples of the unit sizes.
    static void SetMultiples();
};
} // namespace Game
KELTO_VALUE_TYPE(Game::ScreenFit)
