/*
 * Turns fixed-or-property values into plain numbers for the device. A fixed component is returned
 * as it stands, while a property reference goes through the look-ups in GfxDeviceServices. A
 * look-up that is not installed or finds nothing yields 0, so resolving never fails.
 */
#include "Runtime/GraphicsDevice/ShaderValues.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include <cmath>
#include <climits>

namespace Shadewright
{
namespace
{
float ResolveFloatThroughDevice(const FloatValue& value, const PropertySheet* sheet)
{
    if (value.IsFixed())
        return value.val;
    int source = 4;
    const GfxDeviceServices& services = GetGfxDeviceServices();
    const float* found = services.getFloatValue ? services.getFloatValue(sheet, value.nameID, source) : nullptr;
    return found ? *found : 0.0f;
}
} // namespace

VectorValue VectorValue::Fixed(float r, float g, float b, float a)
{
    VectorValue value;
    value.val[0] = FloatValue::Fixed(r);
    value.val[1] = FloatValue::Fixed(g);
    value.val[2] = FloatValue::Fixed(b);
    value.val[3] = FloatValue::Fixed(a);
    return value;
}

VectorValue VectorValue::Property(int nameID)
{
    // The components become fixed zeros, replacing the default alpha of 1; resolution ignores them
    // once nameID is set.
    VectorValue value = Fixed(0, 0, 0, 0);
    value.nameID = nameID;
    return value;
}

ColorRGBA ResolveThroughDevice(const VectorValue& value, const PropertySheet* sheet)
{
    // A whole-colour reference wins over the four components. If it is not found, alpha is 0 too.
    if (value.nameID != -1)
    {
        int source = 4;
        const GfxDeviceServices& services = GetGfxDeviceServices();
        const float* found = services.getVectorValue ? services.getVectorValue(sheet, value.nameID, source) : nullptr;
        return found ? ColorRGBA(found[0], found[1], found[2], found[3]) : ColorRGBA(0, 0, 0, 0);
    }
    return ColorRGBA(ResolveFloatThroughDevice(value.val[0], sheet), ResolveFloatThroughDevice(value.val[1], sheet),
                     ResolveFloatThroughDevice(value.val[2], sheet), ResolveFloatThroughDevice(value.val[3], sheet));
}

int ClampToInt(float value, int low, int high)
{
    // NaN truncates to nothing sensible: treat it as 0 before clamping.
    if (std::isnan(value))
        value = 0;
    // Double holds every int limit exactly, which float cannot do for INT_MAX. Both limits are
    // tested before the cast because converting an out-of-range value to int is undefined;
    // infinities end at a limit too. In [0, 255], 300.9 gives 255 and 7.9 gives 7.
    const double truncated = std::trunc(double(value));
    if (truncated <= double(low))
        return low;
    if (truncated >= double(high))
        return high;
    return int(truncated);
}
} // namespace Shadewright
