/*
 * Turns the pointer position into mouse messages in two passes. The first clears currentHits and
 * lets the cameras in turn fill or empty its slots; the second hands each slot to SendEvents,
 * which compares it with lastHits and downHits from earlier frames to choose the messages. Those
 * two arrays carry the state between frames, while hits2D and cameraCache are buffers kept for
 * reuse. The static constructor has to run first, because the hit arrays are used without a null
 * check.
 */
#include "ScriptingApi/Input/SendMouseEvents.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/RenderTexture.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace KeltoEngine
{
namespace
{
using Aotrun::operator""_s;

constexpr int32_t kGuiSlot = 0;
constexpr int32_t k3DSlot = 1;
constexpr int32_t k2DSlot = 2;
// A mask bit, not a layer number: 4 is 1 << 2, so objects on layer 2 are left out of both
// raycasts.
constexpr int32_t kIgnoreRaycastLayerBit = 4;

// Clear modes 1 (sky) and 2 (solid colour) paint over what cameras before
// drew, so their misses empty a slot; depth-only and nothing keep it.
bool ClearsScreen(int32_t clearFlags) { return clearFlags == 1 || clearFlags == 2; }

// A receiver may have destroyed the target (or the camera) with an earlier
// message of this step: such a hit is empty and gets nothing.
void Send(const MouseHit& hit, Ref<System::String> message)
{
    if (hit)
        hit.target->SendMessage(message, nullptr, SendMessageOptions::DontRequireReceiver);
}
} // namespace

void SendMouseEvents::cctor()
{
    StaticFields& s = Statics();
    s.lastHits = Aotrun::Array<MouseHit>::New(kSlotCount);
    s.downHits = Aotrun::Array<MouseHit>::New(kSlotCount);
    s.currentHits = Aotrun::Array<MouseHit>::New(kSlotCount);
    // One element is enough because one hit per camera is used; the query can then report at most
    // 1, which is what the caller compares with.
    s.hits2D = Aotrun::Array<RaycastHit2D>::New(1);
}

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipTextureCameras)
{
    StaticFields& s = Statics();
    const Vector3 mouse = Input::get_mousePosition();
    int32_t count = Camera::get_allCamerasCount();
    if (!s.cameraCache || s.cameraCache->Length() != count)
        s.cameraCache = Aotrun::Array<Camera>::New(count);
    count = Camera::GetAllCameras(s.cameraCache);
    // Last frame's hits are still in the array. Clearing them before the mouseUsed test means a
    // GUI that takes the mouse leaves empty slots, so SendEvents sends OnMouseExit to whatever was
    // hovered.
    for (int32_t i = 0; i < kSlotCount; ++i)
        s.currentHits[i] = MouseHit();

    if (mouseUsed == 0)
    {
        const bool has2D = Physics2D::get_isInstalled();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Camera> camera = s.cameraCache[i];
            if (!camera)
                continue;
            if (skipTextureCameras != 0 && camera->get_targetTexture())
                continue;
            if (!camera->get_pixelRect().Contains(mouse))
                continue;

            // A camera with a layer that misses empties the GUI slot whatever its clear flags; a
            // camera without a layer leaves the slot alone.
            if (Ref<GUILayer> layer = camera->GetComponent<GUILayer>())
            {
                Ref<GUIElement> element = layer->HitTest(mouse);
                s.currentHits[kGuiSlot] = element ? MouseHit(element->get_gameObject(), camera) : MouseHit();
            }

            // Comes after the GUI test, so a zero event mask stops only the collider slots. Such a
            // camera does not empty them either, even if it clears the screen.
            if (camera->get_eventMask() == 0)
                continue;
            const Ray ray = camera->ScreenPointToRay(mouse);
            // Stretches the near-to-far depth along a slanted ray: a depth of 100 with z = 0.5
            // gives a distance of 200. Abs makes a ray towards negative z give the same length,
            // and a z near 0 gives infinity instead of a division by almost nothing.
            const float z = ray.get_direction().z;
            const float distance =
                Mathf::NearlyEqual(0.0f, z)
                    ? Mathf::kInfinity
                    : Mathf::Abs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
            // A layer must be drawn by the camera, enabled for events and not be layer 2: culling
            // mask 7 and event mask 6 give 6, and removing bit 4 leaves 2.
            const int32_t mask = camera->get_cullingMask() & camera->get_eventMask() & ~kIgnoreRaycastLayerBit;

            RaycastHit hit;
            if (Physics::Raycast(ray, hit, distance + 1.0f, mask))
            {
                // A collider that belongs to a rigidbody reports the body's object, so several
                // colliders on one body count as one target.
                Ref<Rigidbody> body = hit.get_rigidbody();
                s.currentHits[k3DSlot] =
                    MouseHit(body ? body->get_gameObject() : hit.get_collider()->get_gameObject(), camera);
            }
            else if (ClearsScreen(camera->get_clearFlags()))
                s.currentHits[k3DSlot] = MouseHit();

            // Without the 2D module there are no 2D colliders to find.
            if (has2D && Physics2D::GetRayIntersectionNonAlloc(ray, s.hits2D, distance, mask) == 1)
            {
                RaycastHit2D hit2D = s.hits2D[0];
                Ref<Rigidbody2D> body = hit2D.get_rigidbody();
                s.currentHits[k2DSlot] =
                    MouseHit(body ? body->get_gameObject() : hit2D.get_collider()->get_gameObject(), camera);
            }
            else if (ClearsScreen(camera->get_clearFlags()))
                s.currentHits[k2DSlot] = MouseHit();
        }
    }
    for (int32_t i = 0; i < kSlotCount; ++i)
        SendEvents(i, s.currentHits[i]);
}

void SendMouseEvents::SendEvents(int32_t slot, MouseHit hit)
{
    StaticFields& s = Statics();
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    // Tested before held, so a press and release within one frame still starts as a press; the
    // release branch then runs on the next frame, when neither flag is set.
    if (down)
    {
        if (hit)
        {
            s.downHits[slot] = hit;
            Send(s.downHits[slot], "OnMouseDown"_s);
        }
    }
    else if (!held)
    {
        if (s.downHits[slot])
        {
            // A click needs the release over the same object through the same camera, and goes out
            // before OnMouseUp. Emptying the slot afterwards keeps later frames with the button up
            // from sending both again.
            if (hit == s.downHits[slot])
                Send(s.downHits[slot], "OnMouseClick"_s);
            Send(s.downHits[slot], "OnMouseUp"_s);
            s.downHits[slot] = MouseHit();
        }
    }
    else if (s.downHits[slot])
        Send(s.downHits[slot], "OnMouseDrag"_s);

    // Two empty hits also compare equal, and Send then does nothing. On a change the old target
    // gets its exit before the new one gets enter and over.
    if (hit == s.lastHits[slot])
        Send(hit, "OnMouseOver"_s);
    else
    {
        Send(s.lastHits[slot], "OnMouseExit"_s);
        Send(hit, "OnMouseEnter"_s);
        Send(hit, "OnMouseOver"_s);
    }
    s.lastHits[slot] = hit;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::MouseHit, "KeltoEngine", "KeltoEngine", "MouseHit") {}
KELTO_REGISTER_CLASS(KeltoEngine::SendMouseEvents, "KeltoEngine", "KeltoEngine", "SendMouseEvents") {}
