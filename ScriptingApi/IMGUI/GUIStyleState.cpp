// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/IMGUI/GUIStyleState.h"

#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/ColorRGBA.h"

#include <bit>

namespace KeltoEngine
{
using namespace Aotrun;

// Gives access to one style state's background and text colour in a native record that the object
// either creates through Init() or borrows from a style. The owner reference tells the two cases
// apart and decides at finalization who releases the record. The background is also kept as a
// managed reference, updated on borrowing, setting and refreshing.
void GUIStyleState::ctor() { Init(); }

void GUIStyleState::ctor(Ref<GUIStyle> sourceStyle, void* source)
{
    m_OwnerStyle = sourceStyle;
    m_NativePtr = source;
    // Must come last: the native getter works on this object, so m_NativePtr has to be set before
    // it.
    RefreshBackgroundRef();
}

void GUIStyleState::Finalize()
{
    TryFinally(
        [this] {
            // With an owner, the record is part of the style's own and goes when the style cleans
            // up; releasing it here would pull it from under a living style.
            if (!m_OwnerStyle)
                Cleanup();
        },
        [this] { System::Object::Finalize(); });
}

void GUIStyleState::Init() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.GUIStyleState::Init()")(this); }
void GUIStyleState::Cleanup()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.GUIStyleState::Cleanup()")(this);
}

void GUIStyleState::set_background(Ref<Texture2D> value)
{
    // Native code is updated first, so if that call raises, m_BackgroundRef still holds the
    // previous texture.
    SetBackgroundInternal(value);
    m_BackgroundRef = value;
}

Ref<Texture2D> GUIStyleState::get_background() { return GetBackgroundInternal(); }

void GUIStyleState::set_textColor(Color value)
{
    const ColorRGBAf color = std::bit_cast<ColorRGBAf>(value);
    KELTO_ICALL(void (*)(System::Object*, const ColorRGBAf*),
                "KeltoEngine.GUIStyleState::INTERNAL_set_textColor(KeltoEngine.Color&)")(this, &color);
}

void GUIStyleState::RefreshBackgroundRef() { m_BackgroundRef = GetBackgroundInternal(); }

void GUIStyleState::SetBackgroundInternal(Ref<Texture2D> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*),
                "KeltoEngine.GUIStyleState::SetBackgroundInternal(KeltoEngine.Texture2D)")(this, value.Get());
}

Ref<Texture2D> GUIStyleState::GetBackgroundInternal()
{
    System::Object* texture = KELTO_ICALL(System::Object* (*)(System::Object*),
                                          "KeltoEngine.GUIStyleState::GetBackgroundInternal()")(this);
    return As<Texture2D>(texture);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUIStyleState, "KeltoEngine", "KeltoEngine", "GUIStyleState") { c.Serializable(); }
