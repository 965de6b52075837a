#pragma once
// Polygon2D: the closed 2D paths a 2D polygon collider owns and stores as
// "m_Paths" (a vector of vectors of Vector2f). A new or reset container holds
// one path, the square (-1, -1), (-1, 1), (1, 1), (1, -1).
//
// Main thread.

#include "Runtime/Textures/Sprite.h"

#include "Runtime/Core/Math/Vector2f.h"

#include <cstddef>
#include <cstdint>

// Logged by SetPath for an index outside the paths.
extern const char* const kPolygonPathIndexOutOfBounds; // "Failed setting path. Index is out of bounds."

class Polygon2D
{
public:
    static constexpr const char* kTypeName = "Polygon2D";
    static constexpr bool kMightContainPPtr = false;

    Polygon2D() { Reset(); }

    // One path: the default square.
    void Reset();
    void Clear() { m_Paths.clear(); }

    size_t GetPathCount() const { return m_Paths.size(); }
    const SpritePath& GetPath(size_t index) const { return m_Paths[index]; }
    const SpritePathList& GetPaths() const { return m_Paths; }
    SpritePathList& GetPaths() { return m_Paths; }
    // New paths are empty; surplus paths are freed.
    void SetPathCount(size_t count) { m_Paths.resize(count); }
    // Replaces path index with a copy of the points. Index 0 on an empty list
    // makes the first path; any other index outside the paths logs
    // kPolygonPathIndexOutOfBounds and changes nothing.
    void SetPath(int index, const Vector2f* points, size_t count);

    // The sprite's outline (alpha threshold, holes, detail as
    // Sprite::GenerateOutline, extrusion 0), every point moved by offset.
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, int alphaThreshold, bool keepHoles,
                            float detail);

    // "m_Paths"; defined for the four transfer visitors.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    SpritePathList m_Paths;
};
