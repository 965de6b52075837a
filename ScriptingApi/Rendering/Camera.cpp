// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/RenderTexture.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
namespace
{
using PointMap = Vector3f (*)(System::Object*, const Vector3f*);

// Shared tail of the four point conversions below. The caller resolves its own internal call and
// passes the pointer in, so each conversion keeps its own signature text and only the argument and
// result handling is common.
Vector3 MapPoint(PointMap map, Camera* camera, Vector3 position)
{
    // The call takes its argument by pointer. position is this function's own copy, so the pointer
    // stays valid for the whole call and the caller's vector can't change through it.
    const Vector3f result = map(camera, AsEngine<Vector3f>(&position));
    // Reads the engine vector as a script one, which holds only while Vector3f and Vector3 have
    // the same size and field order. The return copies it out before result goes out of scope.
    return *reinterpret_cast<const Vector3*>(&result);
}
} // namespace

// The pattern of the scalar getters: the managed object is the only argument. The compiler can't
// compare the signature text with the pointer type, so the two have to be changed together.
float Camera::get_fieldOfView() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Camera::get_fieldOfView()")(this); }
void Camera::set_fieldOfView(float value)
{
    // The text names the managed type, System.Single, while FloatSetter gives the C++ shape of the
    // same call.
    KELTO_ICALL(FloatSetter, "KeltoEngine.Camera::set_fieldOfView(System.Single)")(this, value);
}
float Camera::get_nearClipPlane() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Camera::get_nearClipPlane()")(this); }
float Camera::get_farClipPlane() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Camera::get_farClipPlane()")(this); }
float Camera::get_orthographicSize()
{
    return KELTO_ICALL(FloatGetter, "KeltoEngine.Camera::get_orthographicSize()")(this);
}
void Camera::set_orthographicSize(float value)
{
    KELTO_ICALL(FloatSetter, "KeltoEngine.Camera::set_orthographicSize(System.Single)")(this, value);
}
bool Camera::get_orthographic() { return KELTO_ICALL(BoolGetter, "KeltoEngine.Camera::get_orthographic()")(this); }
void Camera::set_orthographic(bool value)
{
    KELTO_ICALL(BoolSetter, "KeltoEngine.Camera::set_orthographic(System.Boolean)")(this, value);
}
float Camera::get_depth() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Camera::get_depth()")(this); }
int32_t Camera::get_cullingMask() { return KELTO_ICALL(IntGetter, "KeltoEngine.Camera::get_cullingMask()")(this); }
int32_t Camera::get_eventMask() { return KELTO_ICALL(IntGetter, "KeltoEngine.Camera::get_eventMask()")(this); }
int32_t Camera::get_clearFlags() { return KELTO_ICALL(IntGetter, "KeltoEngine.Camera::get_clearFlags()")(this); }

void Camera::set_backgroundColor(Color value)
{
    // The signature takes Color by reference, so the call gets the address of the by-value
    // parameter, viewed as the engine's colour type.
    KELTO_ICALL(void (*)(System::Object*, const ColorRGBA*),
                "KeltoEngine.Camera::INTERNAL_set_backgroundColor(KeltoEngine.Color&)")(this,
                                                                                      AsEngine<ColorRGBA>(&value));
}

Rect Camera::get_pixelRect()
{
    // Left without a value here: the call below fills it through the pointer, and it is then
    // returned by value.
    Rect value;
    KELTO_ICALL(void (*)(System::Object*, Rectf*), "KeltoEngine.Camera::INTERNAL_get_pixelRect(KeltoEngine.Rect&)")(
        this, AsEngine<Rectf>(&value));
    return value;
}

void Camera::set_pixelRect(Rect value)
{
    KELTO_ICALL(void (*)(System::Object*, const Rectf*),
                "KeltoEngine.Camera::INTERNAL_set_pixelRect(KeltoEngine.Rect&)")(this, AsEngine<Rectf>(&value));
}

float Camera::get_pixelHeight() { return KELTO_ICALL(FloatGetter, "KeltoEngine.Camera::get_pixelHeight()")(this); }

Ref<RenderTexture> Camera::get_targetTexture()
{
    // The call yields an untyped object pointer; EngineResult turns it into the typed reference.
    return EngineResult<RenderTexture>(KELTO_ICALL(ObjectGetter, "KeltoEngine.Camera::get_targetTexture()")(this));
}

Vector3 Camera::WorldToScreenPoint(Vector3 position)
{
    // Both literals join into one signature, with no space after the comma between the parameter
    // types. The camera is listed as an explicit first parameter, and MapPoint supplies it from
    // this.
    return MapPoint(KELTO_ICALL(PointMap, "KeltoEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(KeltoEngine.Camera,"
                                          "KeltoEngine.Vector3&)"),
                    this, position);
}

Vector3 Camera::WorldToViewportPoint(Vector3 position)
{
    return MapPoint(KELTO_ICALL(PointMap, "KeltoEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(KeltoEngine.Camera,"
                                          "KeltoEngine.Vector3&)"),
                    this, position);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position)
{
    return MapPoint(KELTO_ICALL(PointMap, "KeltoEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(KeltoEngine.Camera,"
                                          "KeltoEngine.Vector3&)"),
                    this, position);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    return MapPoint(KELTO_ICALL(PointMap, "KeltoEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(KeltoEngine."
                                          "Camera,KeltoEngine.Vector3&)"),
                    this, position);
}

Ray Camera::ScreenPointToRay(Vector3 position)
{
    // The leading :: is needed: inside this namespace a plain Ray means the script type, whereas
    // the call returns the engine's.
    const ::Ray ray =
        KELTO_ICALL(::Ray (*)(System::Object*, const Vector3f*),
                    "KeltoEngine.Camera::INTERNAL_CALL_ScreenPointToRay(KeltoEngine.Camera,KeltoEngine.Vector3&)")(
            this, AsEngine<Vector3f>(&position));
    // Unlike the cast in MapPoint, bit_cast stops the build if the two ray types differ in size.
    // It doesn't compare field order.
    return std::bit_cast<Ray>(ray);
}

Ref<Camera> Camera::get_main()
{
    // A static member, so the call takes no object argument.
    return EngineResult<Camera>(KELTO_ICALL(System::Object * (*)(), "KeltoEngine.Camera::get_main()")());
}

// Forwards to get_main, so both names give the result of the same lookup.
Ref<Camera> Camera::get_mainCamera() { return get_main(); }

int32_t Camera::get_allCamerasCount()
{
    return KELTO_ICALL(int32_t (*)(), "KeltoEngine.Camera::get_allCamerasCount()")();
}

int32_t Camera::GetAllCameras(Ref<Aotrun::ArrayOf<Ref<Camera>>> cameras)
{
    // The caller supplies the array and the call fills it in place; only the count comes back.
    // Neither null nor length is tested here, the array is passed on as it is.
    return KELTO_ICALL(int32_t (*)(System::Array*), "KeltoEngine.Camera::GetAllCameras(KeltoEngine.Camera[])")(
        AsArray(cameras));
}

void Camera::Render() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Camera::Render()")(this); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Camera, "KeltoEngine", "KeltoEngine", "Camera") {}
