#pragma once
// Float-or-property values: every render-state value of a pass is a number or
// a reference to a float property (FloatValue), every colour four of those or
// a reference to a vector property (VectorValue). They are resolved against
// the property sheet in use when a pass is applied (PropertySheet.h look-ups).
// Plain records: a FloatValue is the number in its low 32 bits and the name ID
// in its high 32 bits.

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

#include <cstdint>

namespace Shadewright
{
struct FloatValue
{
    float val = 0;
    int32_t nameID = -1; // -1: val is the value

    static FloatValue Fixed(float value) { return FloatValue{value, -1}; }
    static FloatValue Property(int nameID) { return FloatValue{0, nameID}; }

    bool IsFixed() const { return nameID == -1; }
    float Resolve(const PropertySheet* sheet) const;
    // Resolved and truncated toward zero (values outside the int range give
    // the nearest limit).
    int ResolveInt(const PropertySheet* sheet) const;
};

struct VectorValue
{
    FloatValue val[4] = {FloatValue::Fixed(0), FloatValue::Fixed(0), FloatValue::Fixed(0), FloatValue::Fixed(1)};
    int32_t nameID = -1; // not -1: the whole colour is this vector property

    static VectorValue Fixed(float r, float g, float b, float a);
    static VectorValue Property(int nameID);

    ColorRGBA Resolve(const PropertySheet* sheet) const;
};

static_assert(sizeof(FloatValue) == 8 && sizeof(VectorValue) == 36);

// The device's own resolution (the back ends below the materials): property
// references through the look-ups of the device services
// (GfxDeviceServices.h), the default 0 where the materials installed none.
// The Resolve members above are the materials' (Runtime/Shaders) and answer
// the same once the materials run.
ColorRGBA ResolveThroughDevice(const VectorValue& value, const PropertySheet* sheet);

// A float value truncated toward zero into [low, high].
int ClampToInt(float value, int low, int high);
} // namespace Shadewright
