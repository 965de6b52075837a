/*
 * Registers the plane struct under its managed name; its arithmetic is inline.
 */
#include "ScriptingApi/Math/Plane.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(KeltoEngine::Plane, "KeltoEngine", "KeltoEngine", "Plane") {}
