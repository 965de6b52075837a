// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/Behaviour.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
bool Behaviour::get_enabled()
{
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.Behaviour::get_enabled()")(this);
}

void Behaviour::set_enabled(bool value)
{
    // No comparison with the current value is made here; each call goes to the engine.
    KELTO_ICALL(void (*)(System::Object*, bool), "KeltoEngine.Behaviour::set_enabled(System.Boolean)")(this, value);
}

bool Behaviour::get_isActiveAndEnabled()
{
    // One engine call gives the combined answer, rather than joining get_enabled with the game
    // object's state here.
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.Behaviour::get_isActiveAndEnabled()")(this);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Behaviour, "KeltoEngine", "KeltoEngine", "Behaviour") {}
