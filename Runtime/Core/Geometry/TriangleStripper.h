#pragma once
// Turns an indexed triangle list into one triangle strip that keeps every
// triangle's winding. Strips grow greedily from the least connected
// triangles; all strips are then joined into one with repeated indices.
// Self-contained; failure is reported only through results.

#include <cstdint>
#include <memory>
#include <vector>

// Append-only list of 32-bit values in blocks that double in size (the first
// holds 4096 bytes), so appending never copies earlier values.
class ChunkedArray
{
public:
    void Append(uint32_t value);
    void Append(const uint32_t* values, uint32_t count);
    uint32_t Size() const { return m_Size; }
    // Copies every block into one buffer (replacing an earlier collapsed one);
    // null when nothing was stored. Valid until the next Collapse.
    const uint32_t* Collapse();

private:
    std::vector<std::unique_ptr<uint32_t[]>> m_Blocks;
    std::vector<uint32_t> m_BlockCapacity;
    uint32_t m_LastBlockUsed = 0;
    uint32_t m_Size = 0;
    std::unique_ptr<uint32_t[]> m_Collapsed;
};

struct AdjacentTriangle
{
    static constexpr uint32_t kBoundary = 0xFFFFFFFFu;
    uint32_t refs[3];
    // Per unoriented edge (0: r0-r1, 1: r0-r2, 2: r1-r2): neighbour index in
    // bits 0-29, the neighbour's edge number in bits 30-31, or kBoundary.
    uint32_t links[3];
};

struct TriangleStripResult
{
    uint32_t stripCount = 0;
    const uint32_t* lengths = nullptr;
    const uint32_t* indices = nullptr;
};

class TriangleStripper
{
public:
    // Builds the edge adjacency from 16-bit or (when indices16 is null) 32-bit
    // indices. Fails on an edge shared by three or more triangles.
    bool Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32);
    // False only without a successful Init. The result points into this
    // stripper and stays valid until it is destroyed or recomputed.
    bool Compute(TriangleStripResult& result);

private:
    uint32_t BestStrip(uint32_t start);
    uint32_t Track(uint32_t triangle, uint32_t oldest, uint32_t middle, bool flip, std::vector<uint8_t>& tags,
                   uint32_t* indices, uint32_t* triangles) const;
    void JoinStrips(const uint32_t* lengths, const uint32_t* indices, TriangleStripResult& result);

    std::vector<AdjacentTriangle> m_Triangles;
    bool m_Initialized = false;
    std::vector<uint8_t> m_Used;
    ChunkedArray m_StripLengths;
    ChunkedArray m_StripIndices;
    ChunkedArray m_Joined;
    uint32_t m_StripCount = 0;
    uint32_t m_TotalLength = 0;
};

// Convenience for callers with a 32-bit triangle list: on success replaces
// outStrip with the single strip. An empty list gives false.
bool StripifyTriangles(const uint32_t* indices, uint32_t indexCount, std::vector<uint32_t>& outStrip);
