/*
 * Links a camera to the flare manager: the add and remove hooks look up the camera on the same
 * game object and register or unregister it there. With no game object, or no component of exactly
 * the Camera class, both hooks do nothing.
 */
#include "Runtime/Rendering/FlareLayer.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/FlareManager.h"

#include "Runtime/Objects/GameObject.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(FlareLayer)

namespace
{
Camera* FlareLayerCamera(FlareLayer& layer)
{
    Kelto::GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject ? static_cast<Camera*>(gameObject->QueryComponentExactClass(Camera::kClassID)) : nullptr;
}
} // namespace

FlareLayer::FlareLayer(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

FlareLayer::~FlareLayer() = default;

void FlareLayer::AddToManager()
{
    if (Camera* camera = FlareLayerCamera(*this))
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = FlareLayerCamera(*this))
        GetFlareManager().RemoveCamera(*camera);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(FlareLayer)
