/*
 * Registers the classes that the shared class list assigns to the rendering area, by expanding
 * that list with a macro that turns each entry into a registration conditional on its owner.
 */
#include "Runtime/Rendering/RenderingClassList.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/GraphicsSettings.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SceneSettings.h"

#include "Runtime/Objects/ClassListRegistration.h"

// Must be defined before the list expands below, since the ownership test depends on it.
#define KELTO_CLASS_OWNER_Rendering KELTO_CLASS_OWNED
void RegisterRenderingClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
