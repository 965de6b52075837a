// The camera's pixel rectangle and its conversions between world, screen and
// viewport coordinates.
#include "Runtime/Rendering/Camera.h"

#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <algorithm>
#include <cmath>

namespace
{
// The far edge of a rounded rectangle, truncated as an unsigned value.
int32_t TruncateEdge(float value)
{
    // Zero and negative edges become 0, so the cast to unsigned only sees positive values, for
    // which truncation equals floor.
    return value <= 0 ? 0 : int32_t(uint32_t(value));
}
} // namespace

RectInt RoundRectToPixels(const Rectf& rect)
{
    RectInt out;
    out.x = int32_t(std::floor(rect.x + 0.5f));
    out.y = int32_t(std::floor(rect.y + 0.5f));
    out.width = TruncateEdge(rect.x + rect.width + 0.5f) - out.x;
    out.height = TruncateEdge(rect.y + rect.height + 0.5f) - out.y;
    return out;
}

Rectf GetCameraOrWindowRect(const Camera* camera)
{
    if (camera)
        return camera->GetScreenViewportRect(true);
    const Rectf window = GetRenderWindowRect();
    return Rectf(0, 0, window.width, window.height);
}

// Takes the first source that answers: the target texture, the first colour surface unless it is
// the back buffer, the chosen display, then the window. A service that is not set or returns false
// lets the search go on. Only the window can give a non-zero offset, and only when withoutOffset
// is false.
void Camera::GetTargetSize(float& x, float& y, float& width, float& height, bool withoutOffset) const
{
    x = 0;
    y = 0;
    const RenderingServices& services = GetRenderingServices();
    int32_t w = 0, h = 0;
    if (m_TargetTexture.instanceID != 0 && services.getRenderTextureSize &&
        services.getRenderTextureSize(m_TargetTexture.instanceID, &w, &h))
    {
        width = float(w);
        height = float(h);
        return;
    }
    if (m_TargetColorCount > 0 && m_TargetColor[0].IsValid() && !m_TargetColor[0].object->isBackBuffer)
    {
        width = float(m_TargetColor[0].object->width);
        height = float(m_TargetColor[0].object->height);
        return;
    }
    if (m_TargetDisplay != 0 && services.getDisplaySize && services.getDisplaySize(int32_t(m_TargetDisplay), &w, &h))
    {
        width = float(w);
        height = float(h);
        return;
    }
    const Rectf window = GetRenderWindowRect();
    width = window.width;
    height = window.height;
    if (!withoutOffset)
    {
        x = window.x;
        y = window.y;
    }
}

// Scales the normalized rectangle to the target and cuts it to the target's edges. On an 800 wide
// target without offset, x 0.5 and width 1 give edges 400 and min(1200, 800) = 800, so the width
// is 400. A rectangle wholly outside would have crossed edges, which the final max turns into size
// 0.
Rectf Camera::GetScreenViewportRect(bool withoutOffset) const
{
    float ox, oy, width, height;
    GetTargetSize(ox, oy, width, height, withoutOffset);
    const Rectf& n = m_NormalizedViewPortRect;
    const float x0 = std::max(n.x * width + ox, ox);
    const float y0 = std::max(n.y * height + oy, oy);
    const float x1 = std::min((n.x + n.width) * width + ox, ox + width);
    const float y1 = std::min((n.y + n.height) * height + oy, oy + height);
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

Rectf Camera::GetCurrentTargetRect() const
{
    // While another texture is the current target, the whole of that texture counts and the
    // normalized rectangle is ignored.
    if (m_CurrentTargetTexture != 0 && m_CurrentTargetTexture != m_TargetTexture.instanceID)
        return Rectf(0, 0, float(m_CurrentTargetWidth), float(m_CurrentTargetHeight));
    return GetScreenViewportRect(true);
}

// The returned z is the distance in front of the camera, negated because camera space looks down
// negative z. ok only tells whether the divide by w was possible: a point behind the camera also
// succeeds, with a negative z, so callers that need visible points must test z.
Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok)
{
    const Vector4f clip = GetWorldToClipMatrix().MultiplyVector4(Vector4f(point, 1));
    if (std::fabs(clip.w) <= 1e-7f)
    {
        if (ok)
            *ok = false;
        return Vector3f(0, 0, 0);
    }
    const RectInt r = RoundRectToPixels(GetScreenViewportRect(true));
    const float x = float(r.x) + (clip.x / clip.w + 1.0f) * float(r.width) * 0.5f;
    const float y = float(r.y) + (clip.y / clip.w + 1.0f) * float(r.height) * 0.5f;
    const float z = -GetWorldToCameraMatrix().MultiplyPoint3(point).z;
    if (ok)
        *ok = true;
    return Vector3f(x, y, z);
}

// Works on the unrounded rectangle and divides by its size, so the viewport must not be empty. z
// passes through unchanged.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f((point.x - r.x) / r.width, (point.y - r.y) / r.height, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf r = GetScreenViewportRect(true);
    return Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point)
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

// point.z is the distance along the view direction, not a device depth. The pixel is first
// unprojected at an arbitrary fixed depth to find a point on its line of sight, and that point is
// then moved to the wanted distance. On failure the result is the zero vector and ok stays false,
// so a caller that omits ok cannot tell failure from the origin.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* ok)
{
    if (ok)
        *ok = false;
    const RectInt r = RoundRectToPixels(GetScreenViewportRect(true));
    const float ndcX = (point.x - float(r.x)) * 2.0f / float(r.width) - 1.0f;
    const float ndcY = (point.y - float(r.y)) * 2.0f / float(r.height) - 1.0f;
    Matrix4x4f clipToWorld;
    InvertMatrix4x4General(GetWorldToClipMatrix(), clipToWorld);
    Vector3f p;
    if (!clipToWorld.PerspectiveMultiplyPoint3(Vector3f(ndcX, ndcY, 0.95f), p))
        return Vector3f(0, 0, 0);
    const Vector3f position = GetPosition();
    const Vector3f view = GetViewDirection();
    const Vector3f d = p - position;
    const float along = Dot(d, view);
    // A point level with the camera position cannot be scaled to a distance, as the division below
    // would blow up.
    if (std::fabs(along) < 1e-6f)
        return Vector3f(0, 0, 0);
    if (ok)
        *ok = true;
    // A last row of 0, 0, 0, 1 means the inverse has no perspective divide, so lines of sight are
    // parallel. The matrix decides here, not m_Orthographic, which also covers a custom
    // projection.
    const bool orthographic = clipToWorld.Get(3, 0) == 0 && clipToWorld.Get(3, 1) == 0 &&
                              clipToWorld.Get(3, 2) == 0 && clipToWorld.Get(3, 3) == 1;
    // Slides the point along the view direction only, keeping its sideways offset. With along 40
    // and point.z 10 it moves back by 30.
    if (orthographic)
        return p - view * (along - point.z);
    // Scales the offset from the camera, so with along 40 and point.z 10 the factor is 0.25 and
    // the new depth is 10.
    return position + d * (point.z / along);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point)
{
    const Rectf r = GetScreenViewportRect(true);
    return ScreenToWorldPoint(Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z));
}

// The ray starts on the near plane. An orthographic camera needs one point, since its rays all
// follow the view direction; otherwise a second point 1000 units deeper gives the direction. If
// either point fails, the ray falls back to the camera position and the world z axis.
Ray Camera::ScreenPointToRay(const Vector2f& point)
{
    bool ok1 = false;
    const Vector3f p1 = ScreenToWorldPoint(Vector3f(point.x, point.y, m_NearClip), &ok1);
    if (ok1 && m_Orthographic)
        return Ray(p1, GetViewDirection());
    bool ok2 = false;
    const Vector3f p2 = ScreenToWorldPoint(Vector3f(point.x, point.y, m_NearClip + 1000.0f), &ok2);
    if (!ok1 || !ok2)
        return Ray(GetPosition(), Vector3f(0, 0, 1));
    return Ray(p1, Normalize(p2 - p1));
}

Ray Camera::ViewportPointToRay(const Vector2f& point)
{
    const Rectf r = GetScreenViewportRect(true);
    return ScreenPointToRay(Vector2f(r.x + point.x * r.width, r.y + point.y * r.height));
}

// Only x and y come from the unprojection; z is handed back as given. When w is too small to
// divide by, x and y are 0.
Vector3f Camera::ViewportToCameraPoint(const Vector3f& point)
{
    Matrix4x4f inverse;
    InvertMatrix4x4General(GetProjectionMatrix(), inverse);
    const Vector4f v = inverse.MultiplyVector4(
        Vector4f(2 * point.x - 1, 2 * point.y - 1, 2 * (point.z - m_NearClip) / m_FarClip - 1, 1));
    if (std::fabs(v.w) <= 1e-7f)
        return Vector3f(0, 0, point.z);
    return Vector3f(v.x / v.w, v.y / v.w, point.z);
}

// Measures the distance between the two bottom viewport corners at far clip depth, which covers
// both perspective and orthographic cameras.
float Camera::GetFarPlaneWidth()
{
    const Rectf r = GetScreenViewportRect(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(b - a);
}
