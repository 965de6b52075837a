// The font class: its static rebuild event lives on the script side, the rest
// is internal calls.
#include "ScriptingApi/Text/Font.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
namespace
{
using FontRebuiltHandler = System::Action<Ref<Font>>;
} // namespace

// Appends handler to the static list. Combine leaves both its inputs as they were and returns the
// joined list, so the result has to be stored back; a null handler changes nothing, and a handler
// added twice runs twice.
void Font::add_textureRebuilt(Ref<FontRebuiltHandler> handler)
{
    Ref<FontRebuiltHandler>& handlers = Statics().textureRebuilt;
    handlers = Aotrun::Cast<FontRebuiltHandler>(System::Delegate::Combine(handlers.Get(), handler.Get()));
}

void Font::remove_textureRebuilt(Ref<FontRebuiltHandler> handler)
{
    Ref<FontRebuiltHandler>& handlers = Statics().textureRebuilt;
    // Remove takes out the last matching entry and gives null once the list is empty, which is the
    // case InvokeTextureRebuilt_Internal tests for.
    handlers = Aotrun::Cast<FontRebuiltHandler>(System::Delegate::Remove(handlers.Get(), handler.Get()));
}

void Font::InvokeTextureRebuilt_Internal(Ref<Font> font)
{
    // The local reference keeps the list being run alive: a handler that adds or removes handlers
    // replaces the static field, not this list.
    if (Ref<FontRebuiltHandler> handlers = Statics().textureRebuilt)
        handlers->Invoke(font);
}

Ref<Material> Font::get_material()
{
    return EngineResult<Material>(KELTO_ICALL(ObjectGetter, "KeltoEngine.Font::get_material()")(this));
}

bool Font::HasCharacter(char16_t c)
{
    return KELTO_ICALL(bool (*)(System::Object*, char16_t), "KeltoEngine.Font::HasCharacter(System.Char)")(this, c);
}

bool Font::get_dynamic() { return KELTO_ICALL(BoolGetter, "KeltoEngine.Font::get_dynamic()")(this); }

int32_t Font::get_fontSize() { return KELTO_ICALL(IntGetter, "KeltoEngine.Font::get_fontSize()")(this); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Font, "KeltoEngine", "KeltoEngine", "Font") {}
