/*
 * Keeps the script-side list of screens and forwards each screen's queries to the engine through
 * its stored native handle. The class constructor sets up a single placeholder entry, and
 * RecreateDisplayList later replaces the whole list and the main reference together. Sizes and
 * buffers are asked for on each access, with nothing cached in the object. Handlers form one
 * delegate chain in the statics, which FireDisplaysUpdated runs separately from the rebuild.
 */
#include "ScriptingApi/Rendering/Display.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Scripting/Bindings/DisplayBindings.h"

#include <bit>

namespace KeltoEngine
{
using Aotrun::Ref;

namespace
{
using SizeCall = void (*)(void*, int32_t*, int32_t*);
using BuffersCall = void (*)(void*, ScriptingRenderBuffer*, ScriptingRenderBuffer*);
// The buffer getters bit_cast between these two records, which needs equal sizes. Field order
// isn't covered by this check and must be kept in step by hand.
static_assert(sizeof(ScriptingRenderBuffer) == sizeof(RenderBuffer));

// The platform answers nothing for a screen it does not know: 0 x 0.
void ReadSize(SizeCall call, void* handle, int32_t& width, int32_t& height)
{
    // Cleared before the call because the getters pass uninitialised variables; a call that writes
    // nothing would otherwise leave them indeterminate.
    width = 0;
    height = 0;
    call(handle, &width, &height);
}
} // namespace

void Display::cctor()
{
    StaticFields& statics = Statics();
    statics.displays = Aotrun::ArrayOf<Ref<Display>>::New(1);
    // Created without a handle, so this entry stands for no particular platform screen until the
    // list is rebuilt.
    statics.displays[0] = Aotrun::New<Display>();
    // The same object as entry 0, not a second one, so comparing main with displays[0] by
    // reference holds.
    statics.s_Main = statics.displays[0];
}

void Display::ctor(void* handle) { nativeHandle = handle; }

int32_t Display::get_renderingWidth()
{
    int32_t width, height;
    // The call reports both dimensions at once and the height is dropped here. Reading width and
    // then height therefore makes two separate calls.
    ReadSize(KELTO_ICALL(SizeCall, "KeltoEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,"
                                   "System.Int32&)"),
             nativeHandle, width, height);
    return width;
}

int32_t Display::get_renderingHeight()
{
    int32_t width, height;
    ReadSize(KELTO_ICALL(SizeCall, "KeltoEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,"
                                   "System.Int32&)"),
             nativeHandle, width, height);
    return height;
}

int32_t Display::get_systemWidth()
{
    int32_t width, height;
    // Same shape as the rendering size but another internal call; only the signature text tells
    // them apart.
    ReadSize(KELTO_ICALL(SizeCall, "KeltoEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)"),
             nativeHandle, width, height);
    return width;
}

int32_t Display::get_systemHeight()
{
    int32_t width, height;
    ReadSize(KELTO_ICALL(SizeCall, "KeltoEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)"),
             nativeHandle, width, height);
    return height;
}

RenderBuffer Display::get_colorBuffer()
{
    // The call fills both records, so both must exist even though one is returned. Zero
    // initialisation gives a defined result if nothing is written.
    ScriptingRenderBuffer color{}, depth{};
    KELTO_ICALL(BuffersCall, "KeltoEngine.Display::GetRenderingBuffersImpl(System.IntPtr,KeltoEngine.RenderBuffer&,"
                             "KeltoEngine.RenderBuffer&)")(nativeHandle, &color, &depth);
    return std::bit_cast<RenderBuffer>(color);
}

RenderBuffer Display::get_depthBuffer()
{
    ScriptingRenderBuffer color{}, depth{};
    KELTO_ICALL(BuffersCall, "KeltoEngine.Display::GetRenderingBuffersImpl(System.IntPtr,KeltoEngine.RenderBuffer&,"
                             "KeltoEngine.RenderBuffer&)")(nativeHandle, &color, &depth);
    return std::bit_cast<RenderBuffer>(depth);
}

void Display::Activate()
{
    KELTO_ICALL(void (*)(void*), "KeltoEngine.Display::ActivateDisplayImpl(System.IntPtr)")(nativeHandle);
}

void Display::SetRenderingResolution(int32_t width, int32_t height)
{
    KELTO_ICALL(void (*)(void*, int32_t, int32_t),
                "KeltoEngine.Display::SetRenderingResolutionImpl(System.IntPtr,System.Int32,System.Int32)")(
        nativeHandle, width, height);
}

Aotrun::Ref<Display> Display::get_main() { return Statics().s_Main; }

Aotrun::Ref<Aotrun::ArrayOf<Ref<Display>>> Display::get_displays() { return Statics().displays; }

void Display::add_displaysChanged(Ref<DisplaysChangedHandler> handler)
{
    Ref<DisplaysChangedHandler>& handlers = Statics().displaysChanged;
    // Combine doesn't alter an existing delegate but returns the resulting chain, so the static
    // must be assigned again. The result has the base type, hence the cast.
    handlers = Aotrun::Cast<DisplaysChangedHandler>(System::Delegate::Combine(handlers.Get(), handler.Get()));
}

void Display::remove_displaysChanged(Ref<DisplaysChangedHandler> handler)
{
    Ref<DisplaysChangedHandler>& handlers = Statics().displaysChanged;
    // Removing the last handler leaves null, which FireDisplaysUpdated tests for.
    handlers = Aotrun::Cast<DisplaysChangedHandler>(System::Delegate::Remove(handlers.Get(), handler.Get()));
}

void Display::RecreateDisplayList(Ref<Aotrun::Array<void*>> handles)
{
    // Read before the statics are touched, so a null array raises while the old list is still in
    // place.
    const int32_t count = handles->Length();
    StaticFields& statics = Statics();
    statics.displays = Aotrun::ArrayOf<Ref<Display>>::New(count);
    // Each handle gets a new object, even for a screen that was listed before. A Display kept from
    // the old list is thus not the entry in the new one.
    for (int32_t i = 0; i < count; ++i)
        statics.displays[i] = Aotrun::New<Display>(handles[i]);
    statics.s_Main = statics.displays[0];
}

void Display::FireDisplaysUpdated()
{
    // The local reference holds the chain for the whole run, so a handler that adds or removes
    // others changes the static but not the chain being invoked.
    if (Ref<DisplaysChangedHandler> handlers = Statics().displaysChanged)
        handlers->Invoke();
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::DisplaysChangedHandler, "KeltoEngine", "KeltoEngine",
                     "DisplaysChangedHandler") {}
KELTO_REGISTER_CLASS(KeltoEngine::Display, "KeltoEngine", "KeltoEngine", "Display") {}
