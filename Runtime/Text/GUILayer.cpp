/*
 * Draws the registered GUI elements for one camera and finds the topmost one under a point. A
 * render first applies the registry's queued changes, then sorts the resolved elements by local z
 * and draws those the culling mask admits. A hit test walks the same registry without applying the
 * queue, so its answer depends on an earlier render. Both work from the same rounded camera
 * rectangle.
 */
#include "Runtime/Text/GUILayer.h"

#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUIElementRegistry.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Core/Geometry/RectInt.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Transform.h"

#include <algorithm>
#include <limits>
#include <vector>

KELTO_IMPLEMENT_OBJECT(GUILayer)

namespace
{
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

Rectf RoundedCameraRect(const Camera& camera)
{
    const RectInt r = RoundRectToPixels(camera.GetScreenViewportRect());
    return Rectf(float(r.x), float(r.y), float(r.width), float(r.height));
}

float LocalZ(GUIElement& element)
{
    const Transform* transform = element.GetGameObjectPtr() ? element.GetGameObjectPtr()->GetTransform() : nullptr;
    return transform ? transform->GetLocalPosition().z : 0.0f;
}

// Tests a single mask bit: for layer 5 and mask 0x20, 0x20 >> 5 is 1, so the element is seen. One
// without a game object is never seen.
bool SeenBy(GUIElement& element, uint32_t cullingMask)
{
    const Kelto::GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject && ((cullingMask >> gameObject->GetLayer()) & 1u);
}
} // namespace

GUILayer::GUILayer(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUILayer::~GUILayer() = default;

// The registry is a function-local static, so its applied and queued entries persist until they
// are cleared explicitly.
void GUILayer::InitializeClass() { GetGUIElementRegistry().Clear(); }

void GUILayer::CleanupClass() { GetGUIElementRegistry().Clear(); }

template<class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GUILayer)

Camera* GUILayer::GetCamera()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? static_cast<Camera*>(gameObject->QueryComponentExactClass(Camera::kClassID)) : nullptr;
}

void GUILayer::RenderGUILayer()
{
    GUIElementRegistry& registry = GetGUIElementRegistry();
    // Runs before the early return, so the queue is drained even when there is no camera.
    registry.ApplyPendingChanges();
    Camera* camera = GetCamera();
    if (registry.GetElements().empty() || !camera)
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(registry.GetElements().size());
    for (int32_t instanceID : registry.GetElements())
        if (GUIElement* element = PPtr<GUIElement>(instanceID).Dereference())
            elements.push_back(element);
    std::sort(elements.begin(), elements.end(),
              [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    const Rectf cameraRect = RoundedCameraRect(*camera);
    const uint32_t mask = camera->GetCullingMask();
    // Drawing may destroy elements (scripts are not run here, but keep to IDs anyway).
    std::vector<int32_t> ids;
    for (GUIElement* element : elements)
        ids.push_back(element->GetInstanceID());
    for (int32_t id : ids)
    {
        GUIElement* element = PPtr<GUIElement>(id).Dereference();
        if (element && SeenBy(*element, mask))
            element->RenderGUIElement(cameraRect);
    }
}

GUIElement* GUILayer::HitTest(const Vector3f& screenPoint)
{
    Camera* camera = GetCamera();
    if (!camera)
        return nullptr;
    const Rectf cameraRect = RoundedCameraRect(*camera);
    if (cameraRect.width <= 0 || cameraRect.height <= 0)
        return nullptr;
    // With a camera rectangle at (100, 50) sized 200 x 100, the point (150, 75) gives vx = 0.25
    // and vy = 0.25, which becomes (50, 25) in camera pixels. The size check above keeps the
    // divisors positive.
    const float vx = (screenPoint.x - cameraRect.x) / cameraRect.width;
    const float vy = (screenPoint.y - cameraRect.y) / cameraRect.height;
    // The range is half-open: a point exactly on the right or top edge is outside.
    if (vx < 0 || vx >= 1 || vy < 0 || vy >= 1)
        return nullptr;
    // Elements lay out (and draw) in the camera's own pixels: the point is
    // taken there too, so a camera away from the window's corner still hits.
    const Vector2f point(cameraRect.width * vx, cameraRect.height * vy);
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerBit;
    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int32_t instanceID : GetGUIElementRegistry().GetElements())
    {
        GUIElement* element = PPtr<GUIElement>(instanceID).Dereference();
        if (!element || !SeenBy(*element, mask) || !element->HitTest(point, cameraRect))
            continue;
        const float z = LocalZ(*element);
        // The strict comparison keeps the first element met at a given z. IDs are walked in
        // ascending order, so with IDs 7 and 9 both at z 0, 7 wins.
        if (z > bestZ)
        {
            bestZ = z;
            best = element;
        }
    }
    return best;
}

void RenderCameraGUILayer(Camera& camera)
{
    Kelto::GameObject* gameObject = camera.GetGameObjectPtr();
    auto* layer = gameObject ? static_cast<GUILayer*>(gameObject->QueryComponentExactClass(GUILayer::kClassID)) : nullptr;
    // A disabled layer also applies no queued changes; they wait until some enabled layer renders.
    if (layer && layer->GetEnabled())
        layer->RenderGUILayer();
}
