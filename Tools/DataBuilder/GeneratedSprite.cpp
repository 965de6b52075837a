/*
 * Builds the mesh and texture mapping of a sprite from its rectangle, pivot and pixels per unit.
 * FillSpriteRenderData checks the input, then either writes one quad or has TraceTightMesh outline
 * and triangulate the opaque pixels. Both paths work in texture pixels and convert through
 * MakeVertex, so a single transform can lead from positions back to texture pixels for the uv.
 */
#include "Tools/DataBuilder/GeneratedSprite.h"

#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Core/Geometry/SpriteOutlineGenerator.h"
#include "Runtime/Core/Math/Rectf.h"

#include <algorithm>
#include <cmath>
#include <vector>

// FillSpriteRenderData refers to these by index, so the order matters: 0 is the quad, 1 the traced
// mesh.
const char* const kGeneratedSpriteMeshes[2] = {"rect", "tight"};

namespace
{
// With this many vertices the highest index is 65534, which fits the 16-bit index list.
constexpr size_t kMaxSpriteVertices = 65535;
// Traced tight meshes lose three quarters of their outline detail.
constexpr float kTightMeshDetail = 0.75f;

struct SpritePivot
{
    float x, y, pixelsPerUnit;
};

SpriteVertex MakeVertex(float px, float py, const SpritePivot& pivot)
{
    SpriteVertex vertex;
    // With the pivot at 32 and 100 pixels per unit, pixel 64 lands at (64 - 32) / 100 = 0.32.
    vertex.pos = Vector3f((px - pivot.x) / pivot.pixelsPerUnit, (py - pivot.y) / pivot.pixelsPerUnit, 0.0f);
    return vertex;
}

// Pixels of the texture whose alpha exceeds 0, traced in the rectangle's block.
bool TraceTightMesh(Texture2D& texture, const Rectf& rect, int extrude, const SpritePivot& pivot,
                    SpriteRenderData& data, std::string& error)
{
    SpritePixelBlock block;
    if (!ReadSpritePixelBlock(texture, rect, block))
    {
        error = "\"tight\" needs a readable texture with pixels";
        return false;
    }
    SpriteOutlineGenerator generator;
    // An extrude of 0 still passes 1, so the outline goes at least one pixel out.
    generator.Generate(block.pixels.data(), block.width, block.height, 0, 1, std::clamp(extrude, 1, 32), 1,
                       kTightMeshDetail, 1.0f);
    std::vector<Vector2f> points;
    std::vector<int32_t> triangles;
    TriangulateOutlines(generator, points, triangles);
    if (triangles.empty())
    {
        error = "\"tight\" found no opaque pixels in the sprite's rectangle";
        return false;
    }
    if (points.size() > kMaxSpriteVertices)
    {
        error = "\"tight\" traced more vertices than 16-bit indices reach";
        return false;
    }
    // The traced points count from the block's corner; adding x0 and y0 makes them texture pixels,
    // as the pivot is.
    for (const Vector2f& point : points)
        data.vertices.push_back(MakeVertex(float(block.x0) + point.x, float(block.y0) + point.y, pivot));
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vector2f& a = points[size_t(triangles[i])];
        const Vector2f& b = points[size_t(triangles[i + 1])];
        const Vector2f& c = points[size_t(triangles[i + 2])];
        // Twice the signed area: (0,0), (1,0), (0,1) gives 1, so it is counter-clockwise and its
        // last two indices are swapped.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Counter-clockwise triangles are turned round to face -z.
        const bool flip = area > 0;
        data.indices.push_back(uint16_t(triangles[i]));
        data.indices.push_back(uint16_t(triangles[flip ? i + 2 : i + 1]));
        data.indices.push_back(uint16_t(triangles[flip ? i + 1 : i + 2]));
    }
    return true;
}
} // namespace

bool FillSpriteRenderData(Sprite& sprite, const std::string& kind, std::string& error)
{
    if (kind != kGeneratedSpriteMeshes[0] && kind != kGeneratedSpriteMeshes[1])
    {
        error = "unknown render data '" + kind + "' (\"rect\" or \"tight\")";
        return false;
    }
    SpriteRenderData& data = sprite.GetRenderData();
    Texture2D* texture = data.texture.Dereference();
    const Rectf rect = sprite.GetRect();
    if (!texture || rect.IsEmpty() || !(sprite.GetPixelsToUnits() > 0.0f))
    {
        error = "render data needs a texture, a rectangle and pixels per unit above 0";
        return false;
    }
    // The offset is measured from the rectangle's centre: x = 0, width 64 and offset 0 put the
    // pivot at 32.
    const SpritePivot pivot{rect.x + rect.width / 2 + sprite.GetOffset().x,
                            rect.y + rect.height / 2 + sprite.GetOffset().y, sprite.GetPixelsToUnits()};
    // The old mesh is dropped only after the checks above, but a failed trace leaves both lists
    // empty.
    data.vertices.clear();
    data.indices.clear();
    // For the traced mesh, extrude is capped at 32 while still unsigned, so a huge value cannot
    // turn negative in the cast to int.
    if (kind == kGeneratedSpriteMeshes[0])
    {
        data.vertices = {MakeVertex(rect.x, rect.y, pivot), MakeVertex(rect.x, rect.GetYMax(), pivot),
                         MakeVertex(rect.GetXMax(), rect.GetYMax(), pivot), MakeVertex(rect.GetXMax(), rect.y, pivot)};
        data.indices = {0, 1, 2, 0, 2, 3};
    }
    else if (!TraceTightMesh(*texture, rect, int(std::min<uint32_t>(sprite.GetExtrude(), 32)), pivot, data, error))
        return false;
    data.textureRect = rect;
    data.textureRectOffset = Vector2f(0, 0);
    data.settingsRaw = kSpriteUVFromTransform;
    // The inverse of MakeVertex: position * pixelsPerUnit + pivot gives back the texture pixel.
    data.uvTransform = Vector4f(pivot.pixelsPerUnit, pivot.x, pivot.pixelsPerUnit, pivot.y);
    data.uvPending = true;
    // Takes no arguments, so what it works from has to be in data before the call.
    data.UpdateUVs();
    return true;
}
