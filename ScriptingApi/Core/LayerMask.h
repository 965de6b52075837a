#pragma once
// KeltoEngine.LayerMask: a set of layers as a value - bit n stands for layer
// n (0..31) - with the conversions between layer numbers and names. It
// converts to and from int implicitly (the int is the mask).
//
// Thread: main thread (the name look-ups read the layer registry).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
struct LayerMask
{
    KELTO_VALUE_STRUCT(LayerMask)
    KELTO_FIELD(private, int32_t, m_Mask);

public:
    KELTO_METHOD(public, int32_t, get_value, ());
    KELTO_METHOD(public, void, set_value, (int32_t value));
    // The layer's name ("" when unnamed); outside 0..31 the error "Layer
    // index out of bounds" is logged and "" answered.
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, LayerToName, (int32_t layer));
    // The layer of the name; -1 when no layer has it.
    KELTO_METHOD(public_static, int32_t, NameToLayer, (Aotrun::Ref<System::String> layerName));
    // The mask of the named layers, in order: a name of layer 0 adds nothing
    // and a name without a layer (-1) sets bit 31. A null array raises
    // NullReferenceException.
    KELTO_METHOD(public_static, int32_t, GetMask, (Aotrun::Ref<Aotrun::Array<System::String>> layerNames));

    LayerMask() = default;
    // The implicit conversions: the int is the mask.
    constexpr LayerMask(int32_t mask) : m_Mask(mask) {}
    constexpr operator int32_t() const { return m_Mask; }
};
} // namespace KeltoEngine
