/*
 * Turns legacy particles into view-space quads and supplies the texture-sheet frames, the depth
 * order and the bounds of stretched tails that go with them. BuildParticleQuads chooses four
 * corners by mode and then writes the shared vertex data; corner k is paired with texture
 * coordinate k, so both have to keep the same order around the quad. The camera sits at the origin
 * and looks along negative z. Nothing is kept between calls: sorting works in buffers lent by the
 * caller.
 */
#include "Runtime/Particles/Legacy/ParticleQuads.h"

#include "Runtime/Particles/Legacy/LegacyParticles_Local.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
float HalfSize(const ParticleQuadSettings& settings, float z, float size)
{
    // In perspective the limit shrinks with distance as the visible width does. With maxWorldSize
    // 100 and farClip 1000, a particle at z = -50 is limited to 5, so a size of 8 gives a half
    // size of 2.5.
    const float limit = settings.orthographic ? settings.maxWorldSize : -settings.maxWorldSize / settings.farClip * z;
    return 0.5f * std::min(limit, size);
}

// The stretch factor S of modes 1 and 3: zero for a resting particle.
float StretchFactor(const ParticleQuadSettings& settings, const Vector3f& v, float size)
{
    const float speedSquared = SqrMagnitude(v);
    // This guards the division by the speed below; the negated test sends a NaN speed here too.
    if (!(speedSquared > 0.00001f))
        return 0.0f;
    // Multiplied by the velocity, this gives a length of speed * velocityScale + size *
    // lengthScale. Speed 4, size 0.5 and scales 0.1 and 2 give S = 0.1 + 1 / 4 = 0.35 and a length
    // of 1.4.
    return settings.velocityScale + size * settings.lengthScale / std::sqrt(speedSquared);
}

void WriteUVs(const Particle& p, const ParticleQuadSettings& settings, ParticleVertex* v)
{
    if (settings.frameCount < 1)
    {
        v[0].uv = Vector2f(0, 1);
        v[1].uv = Vector2f(1, 1);
        v[2].uv = Vector2f(1, 0);
        v[3].uv = Vector2f(0, 0);
        return;
    }
    float t = p.energy / p.startEnergy;
    t = t > 1.0f ? 1.0f : (t > 0.0f ? t : 0.0f); // NaN (0 / 0) reads as 0
    // framePasses counts the frames shown over a whole life. With 4 frames and 8 passes, t = 0.25
    // gives 8 * 0.75 = 6 and so frame 2; at t = 0 the value 8 wraps to frame 0, which keeps the
    // index inside the table.
    const uint32_t frame = TruncateCount(settings.framePasses * (1.0f - t), 0xFFFFFFFFu) % uint32_t(settings.frameCount);
    const Rectf& r = settings.uvFrames[frame];
    v[0].uv = Vector2f(r.x, r.y + r.height);
    v[1].uv = Vector2f(r.x + r.width, r.y + r.height);
    v[2].uv = Vector2f(r.x + r.width, r.y);
    v[3].uv = Vector2f(r.x, r.y);
}
} // namespace

void BuildParticleQuads(const Particle* particles, size_t count, const ParticleQuadSettings& settings,
                        ParticleVertex* out)
{
    const Matrix4x4f& M = settings.toView;
    // A sorted billboard differs from a plain one in array order alone, and a vertical quad from a
    // horizontal one in its axes alone, so each pair shares one builder.
    int32_t mode = settings.mode;
    if (mode == kParticleSortedBillboard)
        mode = kParticleBillboard;
    else if (mode == kParticleVertical)
        mode = kParticleHorizontal;
    const Vector3f& A = settings.axisA;
    const Vector3f& B = settings.axisB;

    for (size_t i = 0; i < count; ++i)
    {
        const Particle& p = particles[i];
        ParticleVertex* v = out + i * 4;
        Vector3f c[4];
        switch (mode)
        {
        case kParticleBillboard:
        {
            // The corners are offset after the transform to view space, which makes the quad face
            // the screen.
            const Vector3f P0 = M.MultiplyPoint3(p.position);
            const float h = HalfSize(settings, P0.z, p.size);
            if (p.rotation == 0.0f)
            {
                c[0] = P0 + Vector3f(-h, h, 0);
                c[1] = P0 + Vector3f(h, h, 0);
                c[2] = P0 + Vector3f(h, -h, 0);
                c[3] = P0 + Vector3f(-h, -h, 0);
            }
            else
            {
                // Positive angles turn clockwise on screen: at a quarter turn the first corner
                // goes from top left to top right. At angle 0 the formulas give the corners of the
                // branch above.
                const float hs = h * std::sin(p.rotation), hc = h * std::cos(p.rotation);
                c[0] = P0 + Vector3f(-hc + hs, hs + hc, 0);
                c[1] = P0 + Vector3f(hc + hs, hc - hs, 0);
                c[2] = P0 + Vector3f(hc - hs, -hs - hc, 0);
                c[3] = P0 + Vector3f(-hc - hs, hs - hc, 0);
            }
            break;
        }
        case kParticleStretched:
        {
            const Vector3f vel = p.velocity - settings.cameraVelocity * settings.cameraVelocityScale;
            const float S = StretchFactor(settings, vel, p.size);
            const Vector3f P0 = M.MultiplyPoint3(p.position);
            const Vector3f Q = M.MultiplyPoint3(p.position + vel * S);
            float dx = Q.x - P0.x, dy = Q.y - P0.y;
            // Motion along the view axis, or none, has hardly any direction on screen; the x axis
            // stands in so that the division by length stays defined.
            if (dx * dx + dy * dy < 0.00001f)
                dx = 1, dy = 0;
            const float h = HalfSize(settings, Q.z, p.size);
            const float length = std::sqrt(dx * dx + dy * dy);
            // (-ny, nx) is the on-screen perpendicular to the motion, scaled to the half size; the
            // corners are offset by it on both sides.
            const float nx = dx / length * h, ny = dy / length * h;
            c[0] = Vector3f(P0.x - ny, P0.y + nx, P0.z);
            c[1] = Vector3f(Q.x - ny, Q.y + nx, Q.z);
            c[2] = Vector3f(Q.x + ny, Q.y - nx, Q.z);
            c[3] = Vector3f(P0.x + ny, P0.y - nx, P0.z);
            break;
        }
        case kParticleStretchedTail:
        {
            const Vector3f vel = p.velocity - settings.cameraVelocity * settings.cameraVelocityScale;
            const float S = StretchFactor(settings, vel, p.size);
            const Vector3f P0 = M.MultiplyPoint3(p.position);
            const Vector3f T = M.MultiplyPoint3(p.position - vel * S);
            // wx and wy are the x and y of the cross product of T and P0, the normal of the plane
            // through the eye and the streak. Offsetting along it widens the streak across the
            // line of sight. When the product vanishes, the offsets become 0 instead of a division
            // by zero.
            const float wx = P0.z * T.y - P0.y * T.z, wy = P0.x * T.z - P0.z * T.x;
            const float h = HalfSize(settings, T.z, p.size);
            const float length = std::sqrt(wx * wx + wy * wy);
            const float ex = length == 0.0f ? 0.0f : wx / length * h;
            const float ey = length == 0.0f ? 0.0f : wy / length * h;
            c[0] = Vector3f(P0.x + ex, P0.y + ey, P0.z);
            c[1] = Vector3f(T.x + ex, T.y + ey, T.z);
            c[2] = Vector3f(T.x - ex, T.y - ey, T.z);
            c[3] = Vector3f(P0.x - ex, P0.y - ey, P0.z);
            break;
        }
        case kParticleHorizontal:
        {
            const float depth = M.MultiplyPoint3(p.position).z;
            if (p.rotation == 0.0f)
            {
                // The limit is taken half a diagonal (0.7071 * size) beyond the centre, so in
                // perspective it is slightly looser: 1.41 units farther for a size of 2.
                const float h = HalfSize(settings, depth - 0.70710677f * p.size, p.size);
                c[0] = p.position - A * h + B * h;
                c[1] = p.position + A * h + B * h;
                c[2] = p.position + A * h - B * h;
                c[3] = p.position - A * h - B * h;
            }
            else
            {
                const float h = HalfSize(settings, depth, p.size);
                const float s = std::sin(p.rotation), co = std::cos(p.rotation);
                c[0] = p.position + (A * co + B * s) * h;
                c[1] = p.position + (B * co - A * s) * h;
                c[2] = p.position - (A * co + B * s) * h;
                c[3] = p.position + (A * s - B * co) * h;
            }
            // These corners were laid out along the axes in particle space, so they still need the
            // transform to view space.
            for (Vector3f& corner : c)
                corner = M.MultiplyPoint3(corner);
            break;
        }
        default:
        {
            // An unknown mode still fills its slots: zero-size quads.
            const Vector3f P0 = M.MultiplyPoint3(p.position);
            c[0] = c[1] = c[2] = c[3] = P0;
            break;
        }
        }
        for (int k = 0; k < 4; ++k)
        {
            v[k].position = c[k];
            v[k].normal = Vector3f(0, 0, 1);
            v[k].color = p.color;
        }
        WriteUVs(p, settings, v);
    }
}

std::vector<Rectf> ComputeParticleUVFrames(int32_t xTile, int32_t yTile)
{
    xTile = std::max(xTile, 1);
    yTile = std::max(yTile, 1);
    // The product is formed in 64 bits so that two large tile counts do not overflow.
    const int64_t count = int64_t(xTile) * yTile;
    std::vector<Rectf> frames;
    // The empty table gives a frame count of 0, for which WriteUVs uses the full texture.
    if (count == 1)
        return frames;
    frames.resize(size_t(count));
    const float w = 1.0f / float(xTile), h = 1.0f / float(yTile);
    // v grows upwards, so the top row starts at 1 - h. In a 4 by 2 sheet, frame 5 is column 1 of
    // the second row: x = 0.25, y = 1 - 0.5 - 0.5 = 0.
    for (int64_t i = 0; i < count; ++i)
        frames[size_t(i)] = Rectf(float(i % xTile) / float(xTile), 1.0f - h - float(i / xTile) / float(yTile), w, h);
    return frames;
}

void SortParticlesBackToFront(ParticleArray& particles, const Matrix4x4f& toView, std::vector<float>& depths,
                              std::vector<uint32_t>& order, std::vector<Particle>& staging)
{
    const size_t count = particles.size();
    if (depths.size() < count)
        depths.resize(count);
    bool sorted = true;
    for (size_t i = 0; i < count; ++i)
    {
        // The translation would add the same amount to every depth, so leaving it out does not
        // change the order.
        depths[i] = toView.MultiplyVector3(particles[i].position).z;
        sorted = sorted && (i == 0 || !(depths[i - 1] > depths[i]));
    }
    if (sorted)
        return;
    order.resize(count);
    std::iota(order.begin(), order.end(), 0u);
    // Indices are sorted instead of particles, so depths can still be looked up by the old slot.
    // Stability keeps particles of equal depth from swapping places between frames.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return depths[a] < depths[b]; });
    staging.resize(count);
    for (size_t i = 0; i < count; ++i)
        staging[i] = particles[order[i]];
    // Copying in place would overwrite particles that are still to be read. The caller's own array
    // is reordered, so an index does not identify a particle across a sort.
    std::copy(staging.begin(), staging.end(), particles.begin());
}

void ExtendBoundsByStretch(const Particle* particles, size_t count, float velocityScale, float lengthScale,
                           Vector3f& boundsMin, Vector3f& boundsMax)
{
    for (size_t i = 0; i < count; ++i)
    {
        const Particle& p = particles[i];
        const float speedSquared = SqrMagnitude(p.velocity);
        if (!(speedSquared > 0.00001f))
            continue;
        // This repeats the formula and threshold of StretchFactor; a change to one has to be made
        // in the other, or drawn tails may leave the bounds.
        const float l = velocityScale + lengthScale * p.size / std::sqrt(speedSquared);
        const Vector3f tail = p.position - p.velocity * l;
        boundsMin = ComponentMin(boundsMin, tail);
        boundsMax = ComponentMax(boundsMax, tail);
    }
}
