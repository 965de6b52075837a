/*
 * Picks a start offset and a flight direction for each new particle and applies them to the
 * placement it already has. EmitShape draws both in the emitter's local space and hands them to
 * PlaceParticle, which scales, turns and writes them; mesh shapes go through EmitFromMesh and the
 * cache that SetMesh builds. CalculateShapeBounds mirrors the same shapes and direction rules
 * without drawing, so a change to how a shape emits needs a matching change there. Draws come from
 * the module's one generator, so their number and order decide where later particles land.
 */
#include "Runtime/Particles/Modules/ShapeModule.h"

#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/VertexBufferData.h"
#include "Runtime/Objects/ConversionHelpers.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kTwoPi = 6.2831855f;

float DrawAngle(ParticleRandom& random)
{
    return (1.0f - random.GetFloat()) * kTwoPi;
}

// A point of the unit disc: a drawn angle, then q = sqrt(1 - f) of the next draw.
struct DiscPoint
{
    float cosine, sine, q;
};

DiscPoint DrawDiscPoint(ParticleRandom& random)
{
    const float phi = DrawAngle(random);
    // The square root spreads points evenly over the area instead of crowding them at the centre.
    // A draw of 0.75 gives q = 0.5, and the disc inside half the radius holds a quarter of the
    // area.
    const float q = std::sqrt(1.0f - random.GetFloat());
    return DiscPoint{std::cos(phi), std::sin(phi), q};
}

// The cone's direction through a disc point: (s cos q, s sin q, c).
Vector3f ConeDirection(const DiscPoint& point, float s, float c)
{
    // The tilt grows with the distance from the centre: q = 0 flies straight along z, q = 1 at the
    // full half angle. For q below 1 the vector is shorter than 1, so users have to normalize it.
    return Vector3f(s * point.cosine * point.q, s * point.sine * point.q, c);
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : kVector3fZero;
}

// A point of the unit circle: (cos, sin) of a drawn angle renormalised (zero
// when degenerate), q = 1.
DiscPoint DrawRimPoint(ParticleRandom& random)
{
    const float phi = DrawAngle(random);
    float cosine = std::cos(phi);
    float sine = std::sin(phi);
    const float length = std::sqrt(cosine * cosine + sine * sine);
    if (length > 1e-5f)
    {
        cosine /= length;
        sine /= length;
    }
    else
        cosine = sine = 0.0f;
    return DiscPoint{cosine, sine, 1.0f};
}

// A point of the unit sphere's surface (k = 1) or volume, as the sphere
// types draw it.
Vector3f DrawSpherePoint(ParticleRandom& random, bool volume)
{
    // An even draw of the height u covers the sphere's surface evenly, because slices of equal
    // height have equal area.
    const float u = 1.0f - 2.0f * random.GetFloat();
    const float phi = DrawAngle(random);
    // The cube root does the same for the volume: a draw of 0.125 gives k = 0.5, and half the
    // radius encloses an eighth of the volume. Surface points skip this draw.
    const float k = volume ? std::pow(random.GetFloat(), 0.33333334f) : 1.0f;
    // The clamp keeps a rounding error from giving the square root a negative argument and the
    // position a NaN.
    const float e = std::sqrt(std::max(1.0f - u * u, 0.0f));
    return Vector3f(e * std::cos(phi) * k, e * std::sin(phi) * k, u * k);
}

// Each channel clamped to [0, 1], times 255, plus 0.5, truncated; NaN gives 0.
Color32 ToColor32(const ColorRGBA& color)
{
    Color32 bytes;
    ConvertColorToColor32(color, bytes);
    return bytes;
}

void MultiplyParticleColor(ParticleBuffer& buffer, size_t i, const Color32& factor)
{
    // Multiplies into the start colour already in the buffer, so the mesh colour tints it and does
    // not replace it.
    buffer.color[i] = Color32::FromUInt32(MultiplyColor(buffer.color[i].AsUInt32(), factor.AsUInt32()));
}

void EmitFromMesh(ShapeModule& module, const Matrix4x4f& matrix, const Vector3f& scale, ParticleBuffer& buffer,
                  size_t i)
{
    Vector3f position, normal;
    Color32 color;
    if (module.m_PlacementMode == MeshPlacement::Vertex)
    {
        // The modulo needs a count above zero, which EmitShape checks before it calls. Each cached
        // vertex is equally likely, whatever the size of the triangles around it.
        const ShapeVertex& vertex = module.m_Vertices[module.m_Random.Get() % uint32_t(module.m_VertexCount)];
        position = vertex.position;
        normal = vertex.normal;
        color = vertex.color;
    }
    else
        SampleMesh(position, normal, color, module.m_Vertices.data(), module.m_Triangles.data(),
                   module.m_TriangleCount, module.m_Random, module.m_TotalArea,
                   module.m_PlacementMode == MeshPlacement::Edge);
    PlaceParticle(matrix, scale, buffer, i, position, normal, module.m_Random, module.m_RandomDirection);
    MultiplyParticleColor(buffer, i, color);
}
} // namespace

ShapeModule::ShapeModule()
    : m_Enabled(true), m_Type(ShapeType::Cone), m_Radius(1.0f), m_Angle(25.0f), m_Length(5.0f), m_BoxX(1.0f),
      m_BoxY(1.0f), m_BoxZ(1.0f), m_PlacementMode(MeshPlacement::Triangle), m_VertexCount(0), m_TriangleCount(0),
      m_TotalArea(0.0f), m_RandomDirection(false), m_MeshBounds(kVector3fZero, kVector3fZero)
{
}

void ShapeModule::SetMesh(Mesh* mesh)
{
    // Everything is reset before the early returns, so a null mesh or a failed allocation leaves
    // zero counts, and EmitShape then skips the mesh shape.
    m_Mesh = mesh;
    m_Vertices.clear();
    m_Triangles.clear();
    m_VertexCount = m_TriangleCount = 0;
    m_TotalArea = 0.0f;
    m_MeshBounds = AABB(kVector3fZero, kVector3fZero);
    if (!mesh)
        return;

    const uint32_t count = mesh->GetVertexCount();
    // The defaults are filled in first and survive when the mesh lacks the channel.
    std::vector<Vector3f> positions(count), normals(count, Vector3f(0, 0, 1));
    std::vector<ColorRGBA> colors(count, ColorRGBA(1, 1, 1, 1));
    mesh->GetVertices(positions.data());
    if (mesh->GetVertexData().HasChannel(kShaderChannelNormal))
        mesh->GetVertexData().ReadChannelAsFloats(kShaderChannelNormal, 3, &normals[0].x);
    if (mesh->GetVertexData().HasChannel(kShaderChannelColor))
        mesh->GetColors(colors.data());
    if (!m_Vertices.resize_uninitialized(count))
        return;
    for (uint32_t v = 0; v < count; ++v)
        m_Vertices[v] = ShapeVertex{positions[v], normals[v], ToColor32(colors[v])};
    // Set only after each uninitialized entry has been written.
    m_VertexCount = int32_t(count);

    std::vector<int32_t> indices;
    mesh->GetTriangles(indices);
    bool dropped = false;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const int32_t* tri = &indices[t];
        // Indices are stored in 16 bits, so larger ones would wrap to a wrong vertex. The unsigned
        // comparison also rejects negative indices, since -1 becomes 4294967295.
        if (tri[0] > 65535 || tri[1] > 65535 || tri[2] > 65535 || uint32_t(tri[0]) >= count ||
            uint32_t(tri[1]) >= count || uint32_t(tri[2]) >= count)
        {
            dropped = true;
            continue;
        }
        const Vector3f& a = positions[size_t(tri[0])];
        // Half the length of the cross product of two edges is the triangle's area, which serves
        // as its weight in SampleMesh.
        const float area = 0.5f * Magnitude(Cross(positions[size_t(tri[1])] - a, positions[size_t(tri[2])] - a));
        if (!m_Triangles.push_back(ShapeTriangle{area, {uint16_t(tri[0]), uint16_t(tri[1]), uint16_t(tri[2])}}))
            break;
        // Counts stored triangles only, in list order, so that the running sum in SampleMesh
        // climbs to this same total. If push_back fails, the triangles kept so far still match it.
        m_TotalArea += area;
    }
    if (dropped)
        ErrorString("Particle shape mesh: triangles reaching vertices beyond 65535 are not used for emission");
    m_TriangleCount = int32_t(m_Triangles.size());
    m_MeshBounds = mesh->GetBounds();
}

void PlaceParticle(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleBuffer& buffer, size_t index,
                   Vector3f offset, Vector3f direction, ParticleRandom& random, bool randomDirection)
{
    // Replaces the direction but not the offset, and takes its two draws only when asked for.
    if (randomDirection)
        direction = DrawSpherePoint(random, false);
    direction = NormalizeOrZero(direction);
    offset = Scale(offset, emitterScale);
    // The particle already stands at the matrix's origin, so the translation is taken out again;
    // otherwise it would be added twice.
    const Vector3f moved = matrix.MultiplyPoint3(offset) - matrix.GetPosition();
    buffer.position[index] += moved;
    // The old velocity supplies only its length, the start speed. A zero direction, as from a
    // sphere of radius 0, leaves the particle at rest.
    buffer.velocity[index] = matrix.MultiplyVector3(direction) * Magnitude(buffer.velocity[index]);
    if (buffer.GetUsesAxisOfRotation())
    {
        // This is the z axis crossed with the direction, so the particle spins about an axis
        // square to its flight. Within about 6 degrees of z the squared length falls to 0.01 or
        // less and the axis is poorly defined; the offset is tried next, then plain y, so
        // Normalize gets a usable vector.
        Vector3f axis(-direction.y, direction.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(-moved.y, moved.x, 0.0f);
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(0, 1, 0);
        buffer.axisOfRotation[index] = Normalize(axis);
    }
}

void SampleMesh(Vector3f& position, Vector3f& normal, Color32& color, const ShapeVertex* vertices,
                const ShapeTriangle* triangles, int32_t triangleCount, ParticleRandom& random, float totalArea,
                bool edge)
{
    // Picks a point along the summed areas, so a triangle is chosen in proportion to its size.
    // With areas 1 and 3, a draw of 0.5 gives a = 2, which passes the first sum 1 and stops at the
    // second, 4.
    const float a = (1.0f - random.GetFloat()) * totalArea;
    // Stays the choice if no running sum reaches a, so the list must hold at least one triangle.
    int32_t chosen = 0;
    float sum = 0.0f;
    for (int32_t t = 0; t < triangleCount; ++t)
    {
        sum += triangles[t].area;
        if (a <= sum)
        {
            chosen = t;
            break;
        }
    }
    float m = random.GetFloat();
    float o = random.GetFloat();
    // Folds the far half of the unit square back onto the triangle, which keeps the spread even
    // and the third weight from going negative. Draws 0.8 and 0.7 become 0.2 and 0.3, leaving u =
    // 0.5.
    if (m + o > 1.0f)
    {
        m = 1.0f - m;
        o = 1.0f - o;
    }
    float u;
    if (!edge)
        u = 1.0f - m - o;
    else if (random.Get() & 1u)
    {
        // Shares o equally between the other two weights, which puts the point on the edge from v0
        // to v2 and keeps the sum at 1: weights 0.2, 0.3, 0.5 become 0.35, 0, 0.65. u comes first
        // because it needs the old m and o.
        u = o / 2.0f + (1.0f - m - o);
        m = m + o / 2.0f;
        o = 0.0f;
    }
    else
    {
        // The same with m shared out, for the edge from v1 to v2: 0.2, 0.3, 0.5 become 0, 0.4,
        // 0.6.
        u = m / 2.0f + (1.0f - m - o);
        o = o + m / 2.0f;
        m = 0.0f;
    }
    const ShapeTriangle& triangle = triangles[chosen];
    const ShapeVertex& v0 = vertices[triangle.indices[0]];
    const ShapeVertex& v1 = vertices[triangle.indices[1]];
    const ShapeVertex& v2 = vertices[triangle.indices[2]];
    position = v0.position * m + v1.position * o + v2.position * u;
    // The blend of unit normals is generally shorter than 1; PlaceParticle normalizes it.
    normal = v0.normal * m + v1.normal * o + v2.normal * u;
    auto channel = [&](int c) {
        const float k = 1.0f / 255.0f;
        // Channels are indexed from r, which relies on the four bytes lying next to each other in
        // Color32.
        const uint8_t* c0 = &v0.color.r;
        const uint8_t* c1 = &v1.color.r;
        const uint8_t* c2 = &v2.color.r;
        return float(c0[c]) * k * m + float(c1[c]) * k * o + float(c2[c]) * k * u;
    };
    color = ToColor32(ColorRGBA(channel(0), channel(1), channel(2), channel(3)));
}

void EmitShape(ShapeModule& module, const ParticleSystemSettings&, const ParticleSystemState& state,
               ParticleBuffer& buffer, const Matrix4x4f& emissionMatrix, size_t first, float)
{
    ParticleRandom& random = module.m_Random;
    const float r = module.m_Radius;
    const float theta = module.m_Angle / 360.0f * kTwoPi;
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const Vector3f& scale = state.emitterScale;
    const bool randomDirection = module.m_RandomDirection;

    for (size_t i = first; i < buffer.GetParticleCount(); ++i)
    {
        Vector3f offset, direction;
        bool passFlag = randomDirection;
        switch (module.m_Type)
        {
        case ShapeType::Sphere:
        case ShapeType::SphereShell:
        case ShapeType::Hemisphere:
        case ShapeType::HemisphereShell:
        {
            const bool volume = module.m_Type == ShapeType::Sphere || module.m_Type == ShapeType::Hemisphere;
            offset = DrawSpherePoint(random, volume) * r;
            // Mirroring the lower half upwards keeps the spread even and needs no rejected draws.
            if (module.m_Type == ShapeType::Hemisphere || module.m_Type == ShapeType::HemisphereShell)
                offset.z = std::fabs(offset.z);
            direction = offset;
            break;
        }
        case ShapeType::Cone:
        {
            const DiscPoint base = DrawDiscPoint(random);
            offset = Vector3f(r * base.cosine * base.q, r * base.sine * base.q, 0.0f);
            // A random direction for a cone is that of a second disc point, so it still lies
            // inside the cone. passFlag is cleared so that PlaceParticle does not swap it for one
            // from the whole sphere.
            direction = ConeDirection(randomDirection ? DrawDiscPoint(random) : base, s, c);
            passFlag = false;
            break;
        }
        case ShapeType::Box:
        {
            // Separate statements fix the order of the draws, which C++ leaves open for
            // constructor arguments.
            const float fx = random.GetFloat();
            const float fy = random.GetFloat();
            const float fz = random.GetFloat();
            offset = Vector3f(module.m_BoxX / 2 - module.m_BoxX * fx, module.m_BoxY / 2 - module.m_BoxY * fy,
                              module.m_BoxZ / 2 - module.m_BoxZ * fz);
            direction = Vector3f(0, 0, 1);
            break;
        }
        case ShapeType::ConeShell:
        {
            const DiscPoint rim = DrawRimPoint(random);
            offset = Vector3f(r * rim.cosine, r * rim.sine, 0.0f);
            direction = ConeDirection(randomDirection ? DrawDiscPoint(random) : rim, s, c);
            passFlag = false;
            break;
        }
        case ShapeType::ConeVolume:
        case ShapeType::ConeVolumeShell:
        {
            const DiscPoint base =
                module.m_Type == ShapeType::ConeVolume ? DrawDiscPoint(random) : DrawRimPoint(random);
            // A distance along the flight line, not a height, so the direction is normalized
            // before it is multiplied. passFlag keeps its value here: with random directions these
            // two types fly anywhere on the sphere, unlike the base cones.
            const float g = module.m_Length * random.GetFloat();
            direction = ConeDirection(base, s, c);
            offset = Vector3f(r * base.cosine * base.q, r * base.sine * base.q, 0.0f) + NormalizeOrZero(direction) * g;
            break;
        }
        case ShapeType::Mesh:
            // Both counts are needed: the vertex pick divides by one, and SampleMesh reads a
            // triangle even when its search finds none.
            if (module.m_Mesh.GetInstanceID() == 0 || module.m_VertexCount == 0 || module.m_TriangleCount == 0)
                continue;
            EmitFromMesh(module, emissionMatrix, scale, buffer, i);
            // EmitFromMesh has already placed the particle, so the shared call below must be
            // skipped.
            continue;
        default:
            continue;
        }
        PlaceParticle(emissionMatrix, scale, buffer, i, offset, direction, random, passFlag);
    }
}

void CalculateShapeBounds(const ShapeModule& module, MinMaxAABB& box, const Vector3f& emitterScale, float a, float b)
{
    const float r = module.m_Radius;
    const float theta = module.m_Angle / 360.0f * kTwoPi;
    const float sinTheta = std::sin(theta);
    const float L = module.m_Length;
    const int32_t type = int32_t(module.m_Type);
    const bool known = type >= 0 && type <= 9;

    switch (module.m_Type)
    {
    case ShapeType::Sphere:
    case ShapeType::SphereShell:
        box = MinMaxAABB(Vector3f(-r, -r, -r), Vector3f(r, r, r));
        break;
    case ShapeType::Hemisphere:
    case ShapeType::HemisphereShell:
        box = MinMaxAABB(Vector3f(-r, -r, 0), Vector3f(r, r, r));
        break;
    case ShapeType::Cone:
    case ShapeType::ConeShell:
        box = MinMaxAABB(Vector3f(-r, -r, 0), Vector3f(r, r, 0));
        break;
    case ShapeType::Box:
    {
        const Vector3f half(module.m_BoxX / 2, module.m_BoxY / 2, module.m_BoxZ / 2);
        box = MinMaxAABB(-half, half);
        break;
    }
    case ShapeType::Mesh:
        box = module.m_Mesh.GetInstanceID() != 0 ? MinMaxAABB(module.m_MeshBounds)
                                                 : MinMaxAABB(kVector3fZero, kVector3fZero);
        break;
    case ShapeType::ConeVolume:
    case ShapeType::ConeVolumeShell:
    {
        // Inner points of the volume fly steeper than the mantle and reach
        // up to L along the axis; only the shell stops at L cos(theta).
        const float w = r + L * sinTheta;
        // With radius 1, length 5 and 25 degrees, w is about 3.11; the top is 5 for the volume and
        // about 4.53 for the shell.
        const float top = module.m_Type == ShapeType::ConeVolume ? L : L * std::cos(theta);
        box = MinMaxAABB(Vector3f(-w, -w, 0), Vector3f(w, w, top));
        break;
    }
    default:
        break; // the caller's box
    }
    const Vector3f lo = Scale(box.m_Min, emitterScale);
    const Vector3f hi = Scale(box.m_Max, emitterScale);

    // Factors for the distance travelled: lx and mx are the upper and lower ones for x and y, hx
    // and tz those for z. The start values allow every direction, which spheres and mesh normals
    // need.
    float lx = 1, hx = 1, mx = -1, tz = -1;
    const bool cone = type == 4 || type == 7 || type == 8 || type == 9;
    if (!known)
    {
        const float inf = std::numeric_limits<float>::infinity();
        lx = -inf;
        hx = -inf;
        mx = inf;
        tz = inf;
    }
    else if (module.m_RandomDirection)
    {
        // Only the base cones keep their spread under random directions, matching the cleared
        // passFlag in EmitShape.
        if (type == 4 || type == 7)
        {
            lx = sinTheta;
            mx = -sinTheta;
            tz = 0;
        }
        else
        {
            // Random directions have no preferred side, so only the length of the travel counts; a
            // negative b would otherwise pull the box in instead of widening it.
            a = std::fabs(a);
            b = std::fabs(b);
        }
    }
    else if (type == 2 || type == 3)
        tz = 0;
    else if (type == 5)
        lx = mx = tz = 0;
    else if (cone)
    {
        lx = sinTheta;
        mx = -sinTheta;
        tz = 0;
    }

    // Takes in the emission box itself, that box shifted by the farthest travel b, and the travel
    // a from the origin. An unscaled cone of radius 1 and 25 degrees with a = 0 and b = 10 spans
    // about -5.23 to 5.23 in x and y and 0 to 10 in z.
    box.m_Min = Vector3f(std::min({a * lx, a * mx, lo.x + b * mx, lo.x}), std::min({a * lx, a * mx, lo.y + b * mx, lo.y}),
                         std::min({a * hx, a * tz, lo.z + b * tz, lo.z}));
    box.m_Max = Vector3f(std::max({a * lx, a * mx, hi.x + b * lx, hi.x}), std::max({a * lx, a * mx, hi.y + b * lx, hi.y}),
                         std::max({a * hx, a * tz, hi.z + b * hx, hi.z}));
}
