/*
 * Turns pass values into numbers: a value is either a constant (nameID -1) or a property that is
 * looked up in the sheet at each Resolve. A vector checks its own ID first and otherwise resolves
 * its four components one by one, so a single component may still name a property. ResolveInt goes
 * through ClampToInt, which keeps out-of-range floats away from the int conversion.
 */
#include "Runtime/Shaders/ShaderValues.h"

#include "Runtime/Shaders/PropertySheet.h"

#include <cmath>
#include <climits>

namespace Shadewright
{
float FloatValue::Resolve(const PropertySheet* sheet) const
{
    if (nameID == -1)
        return val;
    int source = 0;
    return GetFloatValue(sheet, nameID, source);
}

int FloatValue::ResolveInt(const PropertySheet* sheet) const
{
    return ClampToInt(Resolve(sheet), INT_MIN, INT_MAX);
}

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
    VectorValue value = Fixed(0, 0, 0, 0);
    value.nameID = nameID;
    return value;
}

ColorRGBA VectorValue::Resolve(const PropertySheet* sheet) const
{
    if (nameID != -1)
    {
        int source = 0;
        const Vector4f& v = GetVectorValue(sheet, nameID, source);
        return ColorRGBA(v.x, v.y, v.z, v.w);
    }
    return ColorRGBA(val[0].Resolve(sheet), val[1].Resolve(sheet), val[2].Resolve(sheet), val[3].Resolve(sheet));
}

int ClampToInt(float value, int low, int high)
{
    // NaN truncates to nothing sensible: treat it as 0 before clamping.
    if (std::isnan(value))
        value = 0;
    // Double holds each int limit exactly, while float would round INT_MAX up to 2147483648. With
    // the full int range, 2.9 gives 2, -2.9 gives -2 and 1e20 gives INT_MAX.
    const double truncated = std::trunc(double(value));
    if (truncated <= double(low))
        return low;
    if (truncated >= double(high))
        return high;
    return int(truncated);
}
} // namespace Shadewright
