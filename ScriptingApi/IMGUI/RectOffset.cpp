// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/IMGUI/RectOffset.h"

#include "ScriptingApi/IMGUI/GUIStyle.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Rectf.h"

#include <bit>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using OffsetGetter = int32_t (*)(System::Object*);
using OffsetSetter = void (*)(System::Object*, int32_t);
using OffsetRect = Rectf (*)(System::Object*, const Rectf*);
} // namespace

void RectOffset::ctor() { Init(); }

// Init has to come first, because the setters write into the native record that it makes.
void RectOffset::ctor(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Init();
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

// Init is not called, so no record is made. The stored owner keeps the style referenced and also
// tells Finalize that the record is not this object's to free.
void RectOffset::ctor(Ref<GUIStyle> sourceStyle, void* source)
{
    m_OwnerStyle = sourceStyle;
    m_NativePtr = source;
}

void RectOffset::Finalize()
{
    // The base finalizer runs in the second part, so it is reached even if Cleanup raises.
    TryFinally(
        [this] {
            // Freeing a style's record here would leave the style with a dangling pointer; only an
            // object without an owner cleans up.
            if (!m_OwnerStyle)
                Cleanup();
        },
        [this] { System::Object::Finalize(); });
}

// Takes just the object and returns nothing, so it is the native side that fills in m_NativePtr.
void RectOffset::Init() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.RectOffset::Init()")(this); }
void RectOffset::Cleanup() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.RectOffset::Cleanup()")(this); }

int32_t RectOffset::get_left() { return KELTO_ICALL(OffsetGetter, "KeltoEngine.RectOffset::get_left()")(this); }
void RectOffset::set_left(int32_t value)
{
    KELTO_ICALL(OffsetSetter, "KeltoEngine.RectOffset::set_left(System.Int32)")(this, value);
}
int32_t RectOffset::get_right() { return KELTO_ICALL(OffsetGetter, "KeltoEngine.RectOffset::get_right()")(this); }
void RectOffset::set_right(int32_t value)
{
    KELTO_ICALL(OffsetSetter, "KeltoEngine.RectOffset::set_right(System.Int32)")(this, value);
}
int32_t RectOffset::get_top() { return KELTO_ICALL(OffsetGetter, "KeltoEngine.RectOffset::get_top()")(this); }
void RectOffset::set_top(int32_t value)
{
    KELTO_ICALL(OffsetSetter, "KeltoEngine.RectOffset::set_top(System.Int32)")(this, value);
}
int32_t RectOffset::get_bottom() { return KELTO_ICALL(OffsetGetter, "KeltoEngine.RectOffset::get_bottom()")(this); }
void RectOffset::set_bottom(int32_t value)
{
    KELTO_ICALL(OffsetSetter, "KeltoEngine.RectOffset::set_bottom(System.Int32)")(this, value);
}
// The sum is made on the native side in one call, not from the two getters here.
int32_t RectOffset::get_horizontal()
{
    return KELTO_ICALL(OffsetGetter, "KeltoEngine.RectOffset::get_horizontal()")(this);
}
int32_t RectOffset::get_vertical()
{
    return KELTO_ICALL(OffsetGetter, "KeltoEngine.RectOffset::get_vertical()")(this);
}

// The internal call takes the rectangle by address, hence the local copy. The bit casts compile
// only while Rect and Rectf have the same size. With offsets l 1, r 2, t 3, b 4, a rectangle at
// (10, 10) of 100 by 50 becomes (9, 7) of 103 by 57.
Rect RectOffset::Add(Rect rect)
{
    const Rectf copy = std::bit_cast<Rectf>(rect);
    return std::bit_cast<Rect>(KELTO_ICALL(
        OffsetRect, "KeltoEngine.RectOffset::INTERNAL_CALL_Add(KeltoEngine.RectOffset,KeltoEngine.Rect&)")(this, &copy));
}

// The reverse of Add: with the same offsets, (10, 10) of 100 by 50 becomes (11, 13) of 97 by 43. A
// rectangle only 2 wide would come out with width -1.
Rect RectOffset::Remove(Rect rect)
{
    const Rectf copy = std::bit_cast<Rectf>(rect);
    return std::bit_cast<Rect>(KELTO_ICALL(
        OffsetRect, "KeltoEngine.RectOffset::INTERNAL_CALL_Remove(KeltoEngine.RectOffset,KeltoEngine.Rect&)")(this,
                                                                                                            &copy));
}

Ref<System::String> RectOffset::ToString()
{
    // The format call takes objects, so the integers are boxed, in the order of the placeholders:
    // l, r, t, b. Offsets 1, 2, 3, 4 give "RectOffset (l:1 r:2 t:3 b:4)".
    Ref<System::String::ObjectArray> values = System::String::ObjectArray::New(4);
    (*values)[0] = BoxValue(get_left());
    (*values)[1] = BoxValue(get_right());
    (*values)[2] = BoxValue(get_top());
    (*values)[3] = BoxValue(get_bottom());
    return System::String::Format("RectOffset (l:{0} r:{1} t:{2} b:{3})"_s, values.Get());
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::RectOffset, "KeltoEngine", "KeltoEngine", "RectOffset") { c.Serializable(); }
