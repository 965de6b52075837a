/*
 * Forwards the generation query to the engine and returns its integer unchanged, keeping no copy.
 */
#include "ScriptingApi/Core/IPhone.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
int32_t iPhone::get_generation() { return KELTO_ICALL(int32_t (*)(), "KeltoEngine.iPhone::get_generation()")(); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::iPhone, "KeltoEngine", "KeltoEngine", "iPhone") {}
