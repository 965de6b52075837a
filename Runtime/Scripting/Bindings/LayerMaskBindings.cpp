// Internal calls of KeltoEngine.LayerMask over the layer-name registry.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Objects/TagsAndLayers.h"

namespace
{
// Outside 0..31 the registry logs "Layer index out of bounds" and answers "".
ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int32_t layer)
{
    return CreateScriptingString(LayerToString(layer));
}

int32_t LayerMask_CUSTOM_NameToLayer(ScriptingStringPtr layerName)
{
    return StringToLayer(ScriptingStringToCppString(layerName));
}
} // namespace

void Register_KeltoEngine_LayerMask_LayerToName()
{
    RegisterInternalCall("KeltoEngine.LayerMask::LayerToName", &LayerMask_CUSTOM_LayerToName);
}

void Register_KeltoEngine_LayerMask_NameToLayer()
{
    RegisterInternalCall("KeltoEngine.LayerMask::NameToLayer", &LayerMask_CUSTOM_NameToLayer);
}
