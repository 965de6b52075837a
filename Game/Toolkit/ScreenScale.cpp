/*
 * DetectLayout settles the reference size, Setup divides the screen size by it to get the scales,
 * and UpdateOffsets and UpdateSizeClass derive everything else from those scales. The results stay
 * in the static fields until the next setup call, so a changed screen size has no effect before
 * then. The order matters: scales come first, then unit sizes, then their multiples.
 */
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Screen;

namespace
{
float ScreenWidth() { return static_cast<float>(Screen::get_width()); }
float ScreenHeight() { return static_cast<float>(Screen::get_height()); }
} // namespace

void ScreenScale::cctor()
{
    // These defaults make the sizes usable before any Setup: at scale 1 the unit is 8.
    StaticFields& s = Statics();
    s.isTablet = false;
    s.layoutDetected = false;
    s.referenceHeight = 640;
    s.referenceWidth = 960;
    s.scaleX = 1;
    s.scaleY = 1;
    s.sizeClass = 1;
    s.unitSize = 8 * s.scaleX;
    s.unitSizeX = 8 * s.scaleX;
    s.unitSizeY = 8 * s.scaleX;
    SetMultiples();
}

void ScreenScale::SetMultiples()
{
    StaticFields& s = Statics();
    // The number in each name is the size at scale 1: a unit of 8 gives sizeX32 = 32. At scale 2
    // the unit is 16 and sizeX32 is 64.
    s.sizeX32 = s.unitSizeX * 4;
    s.sizeX48 = s.unitSizeX * 6;
    s.sizeX80 = s.unitSizeX * 10;
    s.sizeX96 = s.unitSizeX * 12;
    s.sizeX128 = s.unitSizeX * 16;
    s.sizeY32 = s.unitSizeY * 4;
    s.sizeY48 = s.unitSizeY * 6;
    s.sizeY80 = s.unitSizeY * 10;
    s.sizeY96 = s.unitSizeY * 12;
    s.sizeY128 = s.unitSizeY * 16;
}

void ScreenScale::DetectLayout()
{
    StaticFields& s = Statics();
    if (s.layoutDetected)
        return;
    const int32_t width = Screen::get_width();
    const int32_t height = Screen::get_height();
    // Before the display exists the aspect is NaN and would latch the tablet
    // layout for the whole run.
    if (width <= 0 || height <= 0)
        return;
    // Latched only once the size is known. A later resize or rotation does not change the layout.
    s.layoutDetected = true;
    // The division must be in floats, as integers would turn 960 / 640 into 1. That screen gives
    // 1.5 and takes the phone layout; 1024 x 768 gives about 1.33 and takes the tablet one, as
    // does a portrait 640 x 960 at about 0.67.
    const float aspect = (0.0f + static_cast<float>(width)) / static_cast<float>(height);
    if (aspect >= 1.5f)
    {
        s.isTablet = false;
        s.referenceHeight = 640;
        s.referenceWidth = 960;
    }
    else
    {
        s.isTablet = true;
        s.referenceHeight = 768;
        s.referenceWidth = 1024;
    }
    if (Debug::get_isDebugBuild())
        Debug::Log("ScreenScale: reference height "_s + s.referenceHeight + ", width "_s + s.referenceWidth);
}

bool ScreenScale::IsTabletLayout()
{
    DetectLayout();
    return Statics().isTablet;
}

void ScreenScale::Setup(ScreenFit fit)
{
    DetectLayout();
    StaticFields& s = Statics();
    // FitHeight uses the height ratio on both axes, FitWidth the width ratio on both, and Stretch
    // gives each axis its own. A 1920 x 1080 screen on the 960 x 640 layout has ratios 2 and
    // 1.6875, so FitHeight sets both scales to 1.6875.
    s.scaleX = fit == ScreenFit::FitHeight ? GetHeightRatio() : GetWidthRatio();
    s.scaleY = fit == ScreenFit::FitWidth ? GetWidthRatio() : GetHeightRatio();
    UpdateOffsets(fit);
    UpdateSizeClass();
}

void ScreenScale::SetupScaleX(ScreenFit fit)
{
    // Uses the reference size as it stands, without detecting the layout. scaleY stays as last
    // set, and the offsets, unit sizes and size class are worked out from the two together.
    Statics().scaleX = fit == ScreenFit::FitHeight ? GetHeightRatio() : GetWidthRatio();
    UpdateOffsets(fit);
    UpdateSizeClass();
    if (Debug::get_isDebugBuild())
        Debug::Log("ScreenScale: horizontal scale "_s + Statics().scaleX + ", vertical "_s + Statics().scaleY);
}

void ScreenScale::SetupScaleY(ScreenFit fit)
{
    // The counterpart for the vertical scale: scaleX stays as last set.
    Statics().scaleY = fit == ScreenFit::FitWidth ? GetWidthRatio() : GetHeightRatio();
    UpdateOffsets(fit);
    UpdateSizeClass();
    if (Debug::get_isDebugBuild())
        Debug::Log("ScreenScale: vertical scale set; horizontal "_s + Statics().scaleX + ", vertical "_s +
                   Statics().scaleY);
}

void ScreenScale::SetUnitSizes(ScreenFit fit)
{
    StaticFields& s = Statics();
    // With FitHeight or FitWidth one scale serves both axes, so a square in units stays square;
    // with Stretch the X and Y units can differ. unitSize equals unitSizeX in each case.
    s.unitSize = 8 * (fit == ScreenFit::FitHeight ? s.scaleY : s.scaleX);
    s.unitSizeX = 8 * (fit == ScreenFit::FitHeight ? s.scaleY : s.scaleX);
    s.unitSizeY = 8 * (fit == ScreenFit::FitWidth ? s.scaleX : s.scaleY);
}

void ScreenScale::UpdateOffsets(ScreenFit fit)
{
    SetUnitSizes(fit);
    StaticFields& s = Statics();
    SetMultiples();
    // Cleared first, so an offset from an earlier fit does not survive a change of fit.
    s.offsetX = 0;
    s.offsetY = 0;
    // Half the space left over centres the layout. On 1920 x 1080 with both scales at 1.6875,
    // FitHeight gives (1920 - 1620) / 2 = 150. With both at 2, FitWidth gives (1080 - 1280) / 2 =
    // -100: the layout runs past the top and bottom.
    if (fit == ScreenFit::FitHeight)
        s.offsetX = (ScreenWidth() - s.referenceWidth * s.scaleX) / 2;
    else if (fit == ScreenFit::FitWidth)
        s.offsetY = (ScreenHeight() - s.referenceHeight * s.scaleY) / 2;
}

void ScreenScale::UpdateSizeClass()
{
    // Double-precision thresholds: a single-precision 1.8 (1728 / 960) stays
    // below them, a single-precision 0.8 above.
    const double scale = static_cast<double>(Statics().scaleY);
    // The class numbers do not follow the scale's order: from largest to smallest they run 7, 0,
    // 1, 2, 3. The upper two limits are inclusive and the lower two exclusive, so 1.5 gives 0
    // while exactly 0.5 gives 3.
    int32_t sizeClass = 3;
    if (scale >= 1.8)
        sizeClass = 7;
    else if (scale >= 1.5)
        sizeClass = 0;
    else if (scale > 0.8)
        sizeClass = 1;
    else if (scale > 0.5)
        sizeClass = 2;
    Statics().sizeClass = sizeClass;
}

Ref<Array<float>> ScreenScale::ScaleValues(ScreenFit fit, Ref<Array<float>> values)
{
    SetUnitSizes(fit);
    const float unit = Statics().unitSize;
    // At scale 2 the unit is 16, so {1, 2.5} becomes {16, 40}. The caller's array is overwritten,
    // so passing it in twice scales it twice.
    for (int32_t i = 0; i < values->get_Length(); ++i)
        values[i] = values[i] * unit;
    return values;
}

void ScreenScale::SetReferenceSize(int32_t height, int32_t width)
{
    // Takes the height first. The size set here lasts only if the layout was already detected; a
    // first detection writes its own over it.
    Statics().referenceHeight = static_cast<float>(height);
    Statics().referenceWidth = static_cast<float>(width);
}

float ScreenScale::GetReferenceWidth()
{
    DetectLayout();
    return Statics().referenceWidth;
}

float ScreenScale::GetReferenceHeight() { return Statics().referenceHeight; }
float ScreenScale::GetScale() { return Statics().scaleX; }
float ScreenScale::GetScaleY() { return Statics().scaleY; }
float ScreenScale::GetOffsetX() { return Statics().offsetX; }
float ScreenScale::GetOffsetY() { return Statics().offsetY; }
float ScreenScale::GetWidthRatio() { return ScreenWidth() / Statics().referenceWidth; }
float ScreenScale::GetHeightRatio() { return ScreenHeight() / Statics().referenceHeight; }
int32_t ScreenScale::GetSizeClass() { return Statics().sizeClass; }
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::ScreenFit, "Assembly-CSharp", "Game", "ScreenFit") {}
KELTO_REGISTER_CLASS(Game::ScreenScale, "Assembly-CSharp", "Game", "ScreenScale") {}
