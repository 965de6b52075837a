/*
 * Converts a triangle list to a single strip in two stages. Init links triangles across shared
 * edges; Compute then repeatedly picks an unused triangle with few neighbours and lets BestStrip
 * walk outwards from it in both directions, using Track for each walk. Finished strips collect in
 * chunked arrays, which are collapsed into flat buffers and joined with repeated indices. Winding
 * rests on parity throughout: a strip's triangles at odd positions are drawn flipped, so each step
 * that adds or reverses indices has to keep track of even and odd.
 */
#include "Runtime/Core/Geometry/TriangleStripper.h"

#include "Runtime/Core/Geometry/RadixSorter.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kFirstBlockValues = 4096 / sizeof(uint32_t);
constexpr uint32_t kNoEdge = 0xFF;
constexpr uint32_t kLinkMask = 0x3FFFFFFFu;

// Unoriented edge number of {a, b} in a triangle, or kNoEdge.
uint32_t FindEdge(const AdjacentTriangle& t, uint32_t a, uint32_t b)
{
    const uint32_t* r = t.refs;
    if ((r[0] == a && r[1] == b) || (r[0] == b && r[1] == a))
        return 0;
    if ((r[0] == a && r[2] == b) || (r[0] == b && r[2] == a))
        return 1;
    if ((r[1] == a && r[2] == b) || (r[1] == b && r[2] == a))
        return 2;
    return kNoEdge;
}

// The triangle's directed edges: r0->r1, r2->r0, r1->r2.
bool HasDirectedEdge(const AdjacentTriangle& t, uint32_t from, uint32_t to)
{
    const uint32_t* r = t.refs;
    return (r[0] == from && r[1] == to) || (r[2] == from && r[0] == to) || (r[1] == from && r[2] == to);
}

uint32_t OppositeVertex(const AdjacentTriangle& t, uint32_t a, uint32_t b)
{
    const uint32_t* r = t.refs;
    if (r[0] != a && r[0] != b)
        return r[0];
    if (r[1] != a && r[1] != b)
        return r[1];
    return r[2];
}
} // namespace

// Block capacities run 1024, 2048, 4096 and so on. Only the last block can be partly filled, which
// is why one fill counter is enough and Collapse can take the full capacity of the earlier ones.
void ChunkedArray::Append(uint32_t value)
{
    if (m_Blocks.empty() || m_LastBlockUsed == m_BlockCapacity.back())
    {
        const uint32_t capacity = m_Blocks.empty() ? kFirstBlockValues : m_BlockCapacity.back() * 2;
        m_Blocks.emplace_back(new uint32_t[capacity]);
        m_BlockCapacity.push_back(capacity);
        m_LastBlockUsed = 0;
    }
    m_Blocks.back()[m_LastBlockUsed++] = value;
    ++m_Size;
}

void ChunkedArray::Append(const uint32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        Append(values[i]);
}

const uint32_t* ChunkedArray::Collapse()
{
    if (m_Size == 0)
        return nullptr;
    m_Collapsed.reset(new uint32_t[m_Size]);
    uint32_t written = 0;
    for (size_t block = 0; block < m_Blocks.size(); ++block)
    {
        const uint32_t used = block + 1 == m_Blocks.size() ? m_LastBlockUsed : m_BlockCapacity[block];
        std::memcpy(m_Collapsed.get() + written, m_Blocks[block].get(), used * sizeof(uint32_t));
        written += used;
    }
    return m_Collapsed.get();
}

bool TriangleStripper::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
    // Cleared first, so that any failure below leaves Compute refusing to run on half-built links.
    m_Initialized = false;
    m_Triangles.assign(triangleCount, AdjacentTriangle{});
    // The limit keeps a neighbour index within 30 bits and the tripled edge count within 32. As
    // edge numbers stop at 2, the top two bits of a link are never both set, so no link can equal
    // kBoundary.
    if ((!indices16 && !indices32) || triangleCount > kLinkMask)
        return false;

    // Three edges per triangle, stored as (smaller, larger, triangle) columns.
    const uint32_t edgeCount = triangleCount * 3;
    std::vector<uint32_t> smaller(edgeCount), larger(edgeCount), owner(edgeCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        AdjacentTriangle& triangle = m_Triangles[t];
        for (int k = 0; k < 3; ++k)
        {
            triangle.refs[k] = indices16 ? indices16[t * 3 + k] : indices32[t * 3 + k];
            triangle.links[k] = AdjacentTriangle::kBoundary;
        }
        const uint32_t pairs[3][2] = {{triangle.refs[0], triangle.refs[1]},
                                      {triangle.refs[0], triangle.refs[2]},
                                      {triangle.refs[1], triangle.refs[2]}};
        for (int k = 0; k < 3; ++k)
        {
            smaller[t * 3 + k] = std::min(pairs[k][0], pairs[k][1]);
            larger[t * 3 + k] = std::max(pairs[k][0], pairs[k][1]);
            owner[t * 3 + k] = t;
        }
    }

    // Sorting by the least significant key first and the most significant last orders the edges by
    // larger, then smaller, then owner. Equal vertex pairs thus end up next to each other, and one
    // pass over the runs finds all neighbours.
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(owner.data(), edgeCount, true)
                                .Sort(smaller.data(), edgeCount, true)
                                .Sort(larger.data(), edgeCount, true)
                                .GetRanks();

    uint32_t runStart = 0;
    while (runStart < edgeCount)
    {
        const uint32_t first = order[runStart];
        uint32_t runEnd = runStart + 1;
        while (runEnd < edgeCount && smaller[order[runEnd]] == smaller[first] &&
               larger[order[runEnd]] == larger[first])
            ++runEnd;
        const uint32_t runLength = runEnd - runStart;
        if (runLength > 2)
            return false; // non-manifold edge
        if (runLength == 2)
        {
            const uint32_t second = order[runStart + 1];
            const uint32_t t0 = owner[first], t1 = owner[second];
            // The shared edge can have a different number on each side. For triangles (0,1,2) and
            // (2,1,3) the edge {1,2} is number 2 in the first and 0 in the second, so the first
            // stores 1 in links[2] and the second stores 0 | (2 << 30) in links[0].
            const uint32_t e0 = FindEdge(m_Triangles[t0], smaller[first], larger[first]);
            const uint32_t e1 = FindEdge(m_Triangles[t1], smaller[first], larger[first]);
            if (e0 == kNoEdge || e1 == kNoEdge)
                return false;
            m_Triangles[t0].links[e0] = t1 | (e1 << 30);
            m_Triangles[t1].links[e1] = t0 | (e0 << 30);
        }
        runStart = runEnd;
    }
    m_Initialized = true;
    return true;
}

// Walks from one triangle to the next across the edge formed by the last two indices, until it
// meets a border, a tagged triangle or a neighbour wound the other way. Returns the number of
// indices written, which is the number of triangles plus 2 and so at least 3. flip tells which
// direction that edge must have in the neighbour; it alternates because strip winding does.
uint32_t TriangleStripper::Track(uint32_t triangle, uint32_t oldest, uint32_t middle, bool flip,
                                 std::vector<uint8_t>& tags, uint32_t* indices, uint32_t* triangles) const
{
    uint32_t length = 0;
    indices[length++] = oldest;
    indices[length++] = middle;
    for (;;)
    {
        const AdjacentTriangle& current = m_Triangles[triangle];
        const uint32_t newest = OppositeVertex(current, oldest, middle);
        indices[length++] = newest;
        triangles[length - 3] = triangle;
        tags[triangle] = 1;

        const uint32_t edge = FindEdge(current, middle, newest);
        if (edge == kNoEdge)
            break;
        const uint32_t link = current.links[edge];
        if (link == AdjacentTriangle::kBoundary)
            break;
        const uint32_t neighbour = link & kLinkMask;
        // Tags cover triangles of earlier strips as well as those of this walk, so a closed ring
        // of triangles ends here too.
        if (tags[neighbour])
            break;
        const bool continues = flip ? HasDirectedEdge(m_Triangles[neighbour], middle, newest)
                                    : HasDirectedEdge(m_Triangles[neighbour], newest, middle);
        if (!continues)
            break;
        flip = !flip;
        oldest = middle;
        middle = newest;
        triangle = neighbour;
    }
    return length;
}

// Tries the start triangle with each of its three directed edges and keeps the longest result; on
// a tie the earlier candidate stays. Each trial works on its own copy of the used flags, and only
// the winner is written back to m_Used. Returns the triangles covered, which is at least 1.
uint32_t TriangleStripper::BestStrip(uint32_t start)
{
    const uint32_t triangleCount = static_cast<uint32_t>(m_Triangles.size());
    const uint32_t* r = m_Triangles[start].refs;
    const uint32_t candidates[3][2] = {{r[0], r[1]}, {r[2], r[0]}, {r[1], r[2]}};

    std::vector<uint32_t> bestIndices, bestTriangles;
    uint32_t bestLength = 0, bestForward = 0;
    std::vector<uint8_t> tags;
    std::vector<uint32_t> indices(triangleCount + 5), triangles(triangleCount + 2);
    for (const auto& candidate : candidates)
    {
        tags = m_Used;
        std::fill(indices.begin(), indices.end(), 0xFFFFFFFFu);
        std::fill(triangles.begin(), triangles.end(), 0xFFFFFFFFu);

        uint32_t length = Track(start, candidate[0], candidate[1], false, tags, indices.data(), triangles.data());
        const uint32_t forward = length;
        // Reversing the forward walk puts the start triangle at the end, so the second walk can
        // continue from its other side. That walk rewrites the start triangle's three indices in
        // place, hence the 3 subtracted from the sum: 4 forward and 5 backward indices make a
        // strip of 6.
        std::reverse(indices.begin(), indices.begin() + length);
        std::reverse(triangles.begin(), triangles.begin() + (length - 2));
        const uint32_t backward = Track(start, indices[length - 3], indices[length - 2], true, tags,
                                        indices.data() + length - 3, triangles.data() + length - 3);
        length = length + backward - 3;

        if (length > bestLength)
        {
            bestLength = length;
            bestForward = forward;
            bestIndices.assign(indices.begin(), indices.begin() + length);
            bestTriangles.assign(triangles.begin(), triangles.begin() + (length - 2));
        }
    }

    for (uint32_t triangle : bestTriangles)
        m_Used[triangle] = 1;
    // Taken before the winding repair, which may add an index that covers no new triangle.
    const uint32_t covered = bestLength - 2;

    // After the reversal the start triangle reads backwards and sits at position forward - 3. That
    // is right only at an odd position, so an odd forward length means the whole strip is wound
    // the wrong way.
    if (bestForward & 1)
    {
        // With one or two triangles, swapping the middle indices flips the winding without adding
        // any: 0 1 2 3 becomes 0 2 1 3, the same two triangles turned over.
        if (bestLength == 3 || bestLength == 4)
            std::swap(bestIndices[1], bestIndices[2]);
        else
        {
            // Reading the strip from its other end moves the start triangle to position length -
            // forward, which must be even. With length 6 and forward 5 it would be 1, so a
            // repeated first index shifts it to 2.
            std::reverse(bestIndices.begin(), bestIndices.end());
            if ((bestLength - bestForward) & 1)
                bestIndices.insert(bestIndices.begin(), bestIndices.front());
        }
    }
    const uint32_t finalLength = static_cast<uint32_t>(bestIndices.size());
    m_StripIndices.Append(bestIndices.data(), finalLength);
    m_StripLengths.Append(finalLength);
    return covered;
}

// Needs at least one strip. The result points at m_TotalLength and m_Joined, so both must outlive
// its use.
void TriangleStripper::JoinStrips(const uint32_t* lengths, const uint32_t* indices, TriangleStripResult& result)
{
    m_Joined = ChunkedArray();
    uint32_t total = lengths[0];
    m_Joined.Append(indices, lengths[0]);
    uint32_t last = indices[lengths[0] - 1];
    const uint32_t* strip = indices + lengths[0];
    for (uint32_t s = 1; s < m_StripCount; ++s)
    {
        uint32_t length = lengths[s];
        const uint32_t* first = strip;
        m_Joined.Append(last);
        m_Joined.Append(first[0]);
        total += 2;
        // The next strip has to begin at an even position to keep its winding. Two strips of 3
        // give 3 + 2 = 5, so its first index is added once more and it starts at 6. A strip that
        // already begins with a repeated index drops one instead, which has the same effect at
        // less cost.
        if (total & 1)
        {
            if (length > 1 && first[0] != first[1])
            {
                m_Joined.Append(first[0]);
                ++total;
            }
            else
            {
                ++first;
                --length;
            }
        }
        m_Joined.Append(first, length);
        total += length;
        last = first[length - 1];
        // Advances by the stored length, since length may have been shortened above.
        strip += lengths[s];
    }
    m_TotalLength = total;
    result.stripCount = 1;
    result.lengths = &m_TotalLength;
    result.indices = m_Joined.Collapse();
}

bool TriangleStripper::Compute(TriangleStripResult& result)
{
    if (!m_Initialized)
        return false;
    const uint32_t triangleCount = static_cast<uint32_t>(m_Triangles.size());
    result = TriangleStripResult();
    m_StripLengths = ChunkedArray();
    m_StripIndices = ChunkedArray();
    m_StripCount = 0;
    if (triangleCount == 0)
        return true;

    std::vector<uint32_t> connectivity(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (uint32_t link : m_Triangles[t].links)
            connectivity[t] += link != AdjacentTriangle::kBoundary ? 1 : 0;
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(connectivity.data(), triangleCount, true).GetRanks();

    m_Used.assign(triangleCount, 0);
    uint32_t covered = 0, position = 0;
    while (covered < triangleCount)
    {
        // position never has to move back, because used flags are only set during this loop. The
        // loop ends because each strip covers at least its start triangle.
        while (m_Used[order[position]])
            ++position;
        covered += BestStrip(order[position]);
        ++m_StripCount;
    }
    const uint32_t* lengths = m_StripLengths.Collapse();
    const uint32_t* indices = m_StripIndices.Collapse();
    JoinStrips(lengths, indices, result);
    return true;
}

bool StripifyTriangles(const uint32_t* indices, uint32_t indexCount, std::vector<uint32_t>& outStrip)
{
    // One or two leftover indices are ignored.
    const uint32_t triangleCount = indexCount / 3;
    if (triangleCount == 0)
        return false;
    TriangleStripper stripper;
    TriangleStripResult result;
    if (!stripper.Init(triangleCount, nullptr, indices) || !stripper.Compute(result))
        return false;
    // Copied here because the result points into the local stripper.
    outStrip.assign(result.indices, result.indices + result.lengths[0]);
    return true;
}
