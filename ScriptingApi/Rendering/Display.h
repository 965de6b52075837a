#pragma once
// KeltoEngine.Display: the screens connected to the device, the main screen
// first. The list lives on the script side; the engine rebuilds it when
// screens come and go (RecreateDisplayList) and then, in the next frame,
// runs the registered handlers (FireDisplaysUpdated). A kept Display whose
// screen went away answers 0 x 0 and null buffers.
//
// Thread: main thread only.

#include "ScriptingApi/Rendering/RenderingRecords.h"

#include "Platform/Aotrun/System/Delegate.h"

namespace KeltoEngine
{
class DisplaysChangedHandler final : public Aotrun::DelegateImpl<DisplaysChangedHandler, void()>
{
    KELTO_MANAGED_CLASS(DisplaysChangedHandler, System::MulticastDelegate)
};

class Display : public System::Object
{
    KELTO_MANAGED_CLASS(Display, System::Object)

    // The platform's screen; 0 for the placeholder display.
    KELTO_FIELD(internal, void*, nativeHandle);

    KELTO_CTOR(internal, (void* handle));

    KELTO_METHOD(public, int32_t, get_renderingWidth, ());
    KELTO_METHOD(public, int32_t, get_renderingHeight, ());
    KELTO_METHOD(public, int32_t, get_systemWidth, ());
    KELTO_METHOD(public, int32_t, get_systemHeight, ());
    KELTO_METHOD(public, RenderBuffer, get_colorBuffer, ());
    KELTO_METHOD(public, RenderBuffer, get_depthBuffer, ());
    // No effect on this platform.
    KELTO_METHOD(public, void, Activate, ());
    KELTO_METHOD(public, void, SetRenderingResolution, (int32_t width, int32_t height));

    KELTO_METHOD(public_static, Aotrun::Ref<Display>, get_main, ());
    KELTO_METHOD(public_static, Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<Display>>>, get_displays, ());
    KELTO_METHOD(public_static, void, add_displaysChanged, (Aotrun::Ref<DisplaysChangedHandler> handler));
    KELTO_METHOD(public_static, void, remove_displaysChanged, (Aotrun::Ref<DisplaysChangedHandler> handler));
    // Called by the engine: one display per handle, main = the first. A null
    // array raises NullReferenceException; an empty one leaves displays
    // empty and raises IndexOutOfRangeException, keeping main.
    KELTO_METHOD(internal_static, void, RecreateDisplayList, (Aotrun::Ref<Aotrun::Array<void*>> handles));
    // Called by the engine: runs the handlers once, in the order added.
    KELTO_METHOD(internal_static, void, FireDisplaysUpdated, ());

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<Display>>>, displays);
        KELTO_FIELD(internal, Aotrun::Ref<Display>, s_Main);
        KELTO_FIELD(internal, Aotrun::Ref<DisplaysChangedHandler>, displaysChanged);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
} // namespace KeltoEngine
