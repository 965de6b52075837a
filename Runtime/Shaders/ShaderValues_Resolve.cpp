// The property look-ups of pass values (ShaderValues.h), against the property
// sheets of this area.
#include "Runtime/GraphicsDevice/ShaderValues.h"

#include "Runtime/Shaders/PropertySheet.h"

#include <climits>

namespace Shadewright
{
float FloatValue::Resolve(const PropertySheet* sheet) const
{
    // A constant is answered without touching the sheet, so the sheet may be null in this case.
    if (nameID == -1)
        return val;
    int source = 0;
    return GetFloatValue(sheet, nameID, source);
}

int FloatValue::ResolveInt(const PropertySheet* sheet) const
{
    // The limits are those of int itself, so no narrower range is imposed here.
    return ClampToInt(Resolve(sheet), INT_MIN, INT_MAX);
}

ColorRGBA VectorValue::Resolve(const PropertySheet* sheet) const
{
    // The vector's own property wins over its components; without one, constants and properties
    // can be mixed among the four.
    if (nameID != -1)
    {
        int source = 0;
        const Vector4f& v = GetVectorValue(sheet, nameID, source);
        return ColorRGBA(v.x, v.y, v.z, v.w);
    }
    return ColorRGBA(val[0].Resolve(sheet), val[1].Resolve(sheet), val[2].Resolve(sheet), val[3].Resolve(sheet));
}
} // namespace Shadewright
