#pragma once
// KeltoEngine.RectOffset: four integer edge offsets (left, right, top,
// bottom) that grow and shrink rectangles. The values live in a native record
// reached only through internal calls: one of its own (made by the public
// constructors, freed by the finalizer) or, for a view a style hands out
// (its border, margin or padding), the style's; a view holds its style, so
// the style's record outlives the view, and frees nothing. Every member
// raises NullReferenceException "GetRef" when the record is missing.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Rect.h"

#include <cstdint>

namespace KeltoEngine
{
class GUIStyle;

class RectOffset : public System::Object
{
    KELTO_MANAGED_CLASS(RectOffset, System::Object)

    KELTO_FIELD(private, void*, m_NativePtr);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_OwnerStyle);

public:
    KELTO_PARAMETERLESS_CONSTRUCTOR();
    // A new all-zero record of its own.
    void ctor();
    KELTO_CTOR(public, (int32_t left, int32_t right, int32_t top, int32_t bottom));
    // The view of a style's offsets at record (no internal call).
    KELTO_CTOR(internal, (Aotrun::Ref<GUIStyle> sourceStyle, void* source));

    KELTO_METHOD(public, int32_t, get_left, ());
    KELTO_METHOD(public, void, set_left, (int32_t value));
    KELTO_METHOD(public, int32_t, get_right, ());
    KELTO_METHOD(public, void, set_right, (int32_t value));
    KELTO_METHOD(public, int32_t, get_top, ());
    KELTO_METHOD(public, void, set_top, (int32_t value));
    KELTO_METHOD(public, int32_t, get_bottom, ());
    KELTO_METHOD(public, void, set_bottom, (int32_t value));
    // left + right and top + bottom, 32-bit.
    KELTO_METHOD(public, int32_t, get_horizontal, ());
    KELTO_METHOD(public, int32_t, get_vertical, ());
    // rect grown by the offsets / shrunk by them (never clamped).
    KELTO_METHOD(public, Rect, Add, (Rect rect));
    KELTO_METHOD(public, Rect, Remove, (Rect rect));
    KELTO_METHOD(public_override, Aotrun::Ref<System::String>, ToString, ());

    // The record, for the style copying the values in.
    void* NativePointer() const { return m_NativePtr; }

protected:
    void Finalize() override;

private:
    void Init();
    void Cleanup();
};
} // namespace KeltoEngine
