#pragma once
// KeltoEngine.GUIStyleState: one situation of a GUI style (normal, hover,
// ...): a background texture and a text colour, kept in a native record
// reached only through internal calls - one of its own (public constructor,
// freed by the finalizer) or, for a view a style hands out, one inside the
// style's record; a view holds its style and frees nothing. Every member
// raises NullReferenceException "GetRef" when the record is missing.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Color.h"

namespace KeltoEngine
{
class GUIStyle;
class Texture2D;

class GUIStyleState : public System::Object
{
    KELTO_MANAGED_CLASS(GUIStyleState, System::Object)

    KELTO_FIELD(private, void*, m_NativePtr);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_OwnerStyle);
    KELTO_FIELD(private, Aotrun::Ref<Texture2D>, m_BackgroundRef);

public:
    KELTO_PARAMETERLESS_CONSTRUCTOR();
    // A record of its own: no background, text colour (0, 0, 0, 1).
    void ctor();
    // The view of a style's state at source (reads its background).
    KELTO_CTOR(internal, (Aotrun::Ref<GUIStyle> sourceStyle, void* source));

    // Null clears the background.
    KELTO_METHOD(public, void, set_background, (Aotrun::Ref<Texture2D> value));
    KELTO_METHOD(public, Aotrun::Ref<Texture2D>, get_background, ());
    KELTO_METHOD(public, void, set_textColor, (Color value));
    // The cached background becomes the record's (null when none).
    KELTO_METHOD(internal, void, RefreshBackgroundRef, ());

    // The native record and the cached background, for tests.
    void* NativePointer() const { return m_NativePtr; }
    Aotrun::Ref<Texture2D> CachedBackground() const { return m_BackgroundRef; }

protected:
    void Finalize() override;

private:
    void Init();
    void Cleanup();
    void SetBackgroundInternal(Aotrun::Ref<Texture2D> value);
    Aotrun::Ref<Texture2D> GetBackgroundInternal();
};
} // namespace KeltoEngine
