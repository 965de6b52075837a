/*
 * Parses a block of precomputed visibility data into object, gate and box tables, and answers
 * which boxes a camera can see. LoadOcclusionData checks the sizes and copies the data.
 * BuildOcclusionQuery then places a query in caller memory that points at it, and
 * QueryOcclusionVisibility stores the camera's planes and eye in that query while testing the
 * objects. IsOcclusionBoxVisible reuses the stored camera, so it must come after such a query.
 * Queries hold raw pointers to the data and gate states, which have to outlive them. The two
 * writers produce the byte layout that the loader reads.
 */
#include "Platform/Occlusion/OcclusionRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

struct OcclusionData
{
    uint32_t version = 0;
    std::vector<int32_t> objectUserIDs;
    std::vector<int32_t> gateUserIDs;
    // Version 2: one box per object, then the occluders.
    std::vector<OcclusionBox> objectBoxes;
    std::vector<OcclusionBox> occluders;
    // The block exactly as it was loaded, so it can be handed back byte for byte without being
    // rebuilt from the tables.
    std::vector<uint8_t> bytes;
};

struct OcclusionGateStates
{
    // Points into the caller's buffer and is never freed here.
    uint32_t* words = nullptr;
    size_t wordCount = 0;
};

struct OcclusionQuery
{
    // Six planes come from the camera matrix, which leaves room for ten extra ones.
    static constexpr int kMaxPlanes = 16;

    const OcclusionData* data = nullptr;
    const OcclusionGateStates* gates = nullptr;
    int32_t settings = 0;
    // The camera of the last query that answered (plane count 0: none).
    float planes[kMaxPlanes][4] = {};
    int planeCount = 0;
    float eye[3] = {};
};

namespace
{
const char kOcclusionMagic[4] = {'K', 'V', 'I', 'S'};
const size_t kOcclusionHeaderSize = 16;

uint32_t ReadLittleEndian32(const uint8_t* p)
{
    // Reading byte by byte makes the result independent of the host's byte order and of the
    // pointer's alignment. Each byte is widened to uint32_t before its shift, because a plain
    // uint8_t would promote to int and a top byte of 0x80 or more would not fit after a shift by
    // 24.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendLittleEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

float ReadLittleEndianFloat(const uint8_t* p)
{
    const uint32_t bits = ReadLittleEndian32(p);
    float value;
    // The bits are copied, not converted, so a NaN or an infinity reaches ReadOcclusionBoxes and
    // is caught there.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void AppendLittleEndianFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    AppendLittleEndian32(out, bits);
}

// False for a box with a non-finite value or a minimum above its maximum.
bool ReadOcclusionBoxes(const uint8_t*& p, std::vector<OcclusionBox>& boxes)
{
    // The vector is sized beforehand and decides how many boxes are read. The caller must have
    // checked that 24 bytes per box are present. Since p is a reference, it ends behind the last
    // box read, where the next table starts.
    for (OcclusionBox& box : boxes)
    {
        for (int k = 0; k < 3; ++k)
            box.minimum[k] = ReadLittleEndianFloat(p + 4 * k);
        for (int k = 0; k < 3; ++k)
            box.maximum[k] = ReadLittleEndianFloat(p + 12 + 4 * k);
        p += 24;
        for (int k = 0; k < 3; ++k)
        {
            if (!std::isfinite(box.minimum[k]) || !std::isfinite(box.maximum[k]) || box.minimum[k] > box.maximum[k])
                return false;
        }
    }
    return true;
}

// Not wholly behind any plane (a plane: normal, distance; inside when
// normal . p + distance >= 0).
bool IsBoxInsidePlanes(const OcclusionQuery& query, const float minimum[3], const float maximum[3])
{
    // For each plane the box corner farthest along the normal is tested: if even that one is
    // behind, the whole box is. With the plane (-0.1, 0, 0, 1) and a box from x = 20 to 21, the
    // corner at 20 gives 1 - 2 = -1, so the box is out. A box outside the frustum yet behind no
    // single plane still passes, which errs towards visible.
    for (int i = 0; i < query.planeCount; ++i)
    {
        const float* plane = query.planes[i];
        float reach = plane[3];
        for (int k = 0; k < 3; ++k)
            reach += plane[k] * (plane[k] >= 0 ? maximum[k] : minimum[k]);
        if (reach < 0)
            return false;
    }
    return true;
}

// The segment from eye to point meets the box (slab test over t in [0, 1]).
bool SegmentHitsBox(const float eye[3], const float point[3], const OcclusionBox& box)
{
    // Each axis narrows the part of the segment that lies between the box's two faces; the segment
    // misses once enter passes leave. From the origin to (4, -1, -6) against x in [-1.5, 1.5] and
    // z in [-3, -2.5], x sets leave to 0.375 and z sets enter to about 0.417, so it misses.
    // Touching a face counts as a hit, and so does a point inside the box.
    float enter = 0, leave = 1;
    for (int k = 0; k < 3; ++k)
    {
        const float delta = point[k] - eye[k];
        // A segment parallel to the faces would divide by nearly zero. It either stays between
        // them for its whole length or never gets there.
        if (std::fabs(delta) < 1e-12f)
        {
            if (eye[k] < box.minimum[k] || eye[k] > box.maximum[k])
                return false;
            continue;
        }
        float t0 = (box.minimum[k] - eye[k]) / delta;
        float t1 = (box.maximum[k] - eye[k]) / delta;
        // A negative delta meets the maximum face first, so the two values are put in order.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// Every corner lies in the occluder's shadow; the shadow of a convex
// occluder from a point is convex, so the whole box does.
bool IsBoxInShadow(const float eye[3], const float minimum[3], const float maximum[3], const OcclusionBox& occluder)
{
    // From inside the occluder every segment starts within the box and would count as a hit,
    // hiding everything. Such an occluder is passed over instead.
    bool eyeInside = true;
    for (int k = 0; k < 3; ++k)
        eyeInside = eyeInside && eye[k] >= occluder.minimum[k] && eye[k] <= occluder.maximum[k];
    if (eyeInside)
        return false;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three low bits of corner choose minimum or maximum for x, y and z, which gives the
        // eight corners.
        const float point[3] = {(corner & 1) ? maximum[0] : minimum[0], (corner & 2) ? maximum[1] : minimum[1],
                                (corner & 4) ? maximum[2] : minimum[2]};
        if (!SegmentHitsBox(eye, point, occluder))
            return false;
    }
    return true;
}

bool IsQueryBoxVisible(const OcclusionQuery& query, const float minimum[3], const float maximum[3])
{
    // The plane test comes first because it costs at most sixteen steps, while the shadow test
    // runs over the occluders. Each occluder is judged alone: a box that two of them hide only
    // together stays visible.
    if (!IsBoxInsidePlanes(query, minimum, maximum))
        return false;
    for (const OcclusionBox& occluder : query.data->occluders)
    {
        if (IsBoxInShadow(query.eye, minimum, maximum, occluder))
            return false;
    }
    return true;
}
} // namespace

OcclusionData* LoadOcclusionData(const uint8_t* bytes, size_t size)
{
    // The size test precedes the comparison and the header reads, so no byte beyond a short block
    // is touched.
    if (!bytes || size < kOcclusionHeaderSize || std::memcmp(bytes, kOcclusionMagic, 4) != 0)
        return nullptr;
    const uint32_t version = ReadLittleEndian32(bytes + 4);
    if (version != kOcclusionDataVersion && version != kOcclusionDataDeprecatedVersion &&
        version != kOcclusionDataGeometryVersion)
        return nullptr;
    // The counts are widened to 64 bits so that sums and products of 32-bit values cannot wrap. A
    // count of 0xffffffff gives 17179869180 table bytes here and fails the size test.
    const uint64_t objects = ReadLittleEndian32(bytes + 8);
    const uint64_t gates = ReadLittleEndian32(bytes + 12);
    // Counts are checked against the bytes present before anything is sized by them.
    const uint64_t tables = (objects + gates) * 4;
    uint64_t occluders = 0;
    if (version == kOcclusionDataGeometryVersion)
    {
        // The occluder count sits behind the ID tables, so its four bytes must be known to exist
        // before it is read.
        if (tables + 4 > size - kOcclusionHeaderSize)
            return nullptr;
        occluders = ReadLittleEndian32(bytes + kOcclusionHeaderSize + tables);
        // The size has to match exactly. Two objects, one gate and one occluder need 12 + 4 + 72 =
        // 88 bytes after the header.
        if (tables + 4 + (objects + occluders) * 24 != size - kOcclusionHeaderSize)
            return nullptr;
    }
    else if (tables != size - kOcclusionHeaderSize)
        return nullptr;
    OcclusionData* data = new OcclusionData;
    data->version = version;
    data->objectUserIDs.resize(size_t(objects));
    data->gateUserIDs.resize(size_t(gates));
    const uint8_t* p = bytes + kOcclusionHeaderSize;
    for (int32_t& id : data->objectUserIDs)
    {
        id = int32_t(ReadLittleEndian32(p));
        p += 4;
    }
    for (int32_t& id : data->gateUserIDs)
    {
        id = int32_t(ReadLittleEndian32(p));
        p += 4;
    }
    if (version == kOcclusionDataGeometryVersion)
    {
        // Skips the occluder count, which has been read already.
        p += 4;
        data->objectBoxes.resize(size_t(objects));
        data->occluders.resize(size_t(occluders));
        // The order matters: the first call moves p past the object boxes to the first occluder.
        if (!ReadOcclusionBoxes(p, data->objectBoxes) || !ReadOcclusionBoxes(p, data->occluders))
        {
            delete data;
            return nullptr;
        }
    }
    data->bytes.assign(bytes, bytes + size);
    return data;
}

void ReleaseOcclusionData(OcclusionData* data)
{
    delete data;
}

bool IsOcclusionDataDeprecated(const OcclusionData* data)
{
    return data && data->version == kOcclusionDataDeprecatedVersion;
}

size_t GetOcclusionDataSize(const OcclusionData* data)
{
    return data ? data->bytes.size() : 0;
}

const uint8_t* GetOcclusionDataBytes(const OcclusionData* data)
{
    return data ? data->bytes.data() : nullptr;
}

int GetOcclusionObjectCount(const OcclusionData* data)
{
    return data ? int(data->objectUserIDs.size()) : 0;
}

int32_t GetOcclusionObjectUserID(const OcclusionData* data, int index)
{
    if (!data || index < 0 || size_t(index) >= data->objectUserIDs.size())
        return -1;
    return data->objectUserIDs[size_t(index)];
}

int GetOcclusionGateCount(const OcclusionData* data)
{
    return data ? int(data->gateUserIDs.size()) : 0;
}

int32_t GetOcclusionGateUserID(const OcclusionData* data, int index)
{
    if (!data || index < 0 || size_t(index) >= data->gateUserIDs.size())
        return -1;
    return data->gateUserIDs[size_t(index)];
}

size_t GetOcclusionGateStateSize(const OcclusionData* data)
{
    // Rounds up to whole 32-bit words: 33 gates give (33 + 31) / 32 = 2 words, so 8 bytes.
    return data ? (data->gateUserIDs.size() + 31) / 32 * 4 : 0;
}

OcclusionGateStates* BuildOcclusionGateStates(void* buffer, size_t size)
{
    OcclusionGateStates* states = new OcclusionGateStates;
    states->words = static_cast<uint32_t*>(buffer);
    // A remainder of less than four bytes is not used. A null buffer gives zero words, so setting
    // a gate does nothing and reading one answers false. The buffer's contents are left as they
    // are.
    states->wordCount = buffer ? size / 4 : 0;
    return states;
}

void DestroyOcclusionGateStates(OcclusionGateStates* states)
{
    delete states;
}

void SetOcclusionGateState(OcclusionGateStates* states, int gate, bool open)
{
    if (!states || gate < 0 || size_t(gate) / 32 >= states->wordCount)
        return;
    // Gate 37, for example, is bit 5 of word 1.
    const uint32_t bit = 1u << (gate & 31);
    if (open)
        states->words[gate / 32] |= bit;
    else
        states->words[gate / 32] &= ~bit;
}

bool GetOcclusionGateState(const OcclusionGateStates* states, int gate)
{
    if (!states || gate < 0 || size_t(gate) / 32 >= states->wordCount)
        return false;
    return (states->words[gate / 32] >> (gate & 31)) & 1u;
}

OcclusionQuery* BuildOcclusionQuery(void* buffer, size_t size, const OcclusionData* data)
{
    if (!buffer || size < kOcclusionQueryBufferSize || !data || IsOcclusionDataDeprecated(data))
        return nullptr;
    // Stops the build if the query grows beyond the buffer size callers are told to provide.
    static_assert(sizeof(OcclusionQuery) <= kOcclusionQueryBufferSize);
    // Constructed in the caller's memory, so it must be ended by DestroyOcclusionQuery and never
    // by delete.
    OcclusionQuery* query = new (buffer) OcclusionQuery;
    query->data = data;
    return query;
}

void DestroyOcclusionQuery(OcclusionQuery* query)
{
    // Runs the destructor alone, since the memory belongs to the caller.
    if (query)
        query->~OcclusionQuery();
}

void SetOcclusionQueryGateStates(OcclusionQuery* query, const OcclusionGateStates* states)
{
    if (query)
        query->gates = states;
}

const OcclusionGateStates* GetOcclusionQueryGateStates(const OcclusionQuery* query)
{
    return query ? query->gates : nullptr;
}

int QueryOcclusionVisibility(const OcclusionQuery*)
{
    return kOcclusionErrorFallBackToFrustum;
}

void SetOcclusionQuerySettings(OcclusionQuery* query, int32_t settings)
{
    if (query)
        query->settings = settings;
}

int QueryOcclusionVisibility(OcclusionQuery* query, const OcclusionCamera& camera, uint32_t, int32_t* visibleObjects,
                             int capacity, int* visibleCount)
{
    if (!query || query->data->version != kOcclusionDataGeometryVersion)
        return kOcclusionErrorFallBackToFrustum;
    // The frustum's planes: row 3 plus and minus rows 0, 1 and 2.
    const float* m = camera.worldToClip;
    // Each pair is a matrix row and a sign. A point is inside when -w <= x <= w, and likewise for
    // y and z, so w + x >= 0 and w - x >= 0 become two planes per row. They are not normalized,
    // because only the sign of the result is used.
    const int signs[6][2] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
    query->planeCount = 0;
    for (const auto& sign : signs)
    {
        float* plane = query->planes[query->planeCount++];
        for (int c = 0; c < 4; ++c)
            plane[c] = m[c * 4 + 3] + float(sign[1]) * m[c * 4 + sign[0]];
    }
    // Extra planes beyond the sixteenth are dropped, which can only leave more boxes visible.
    for (int i = 0; i < camera.extraPlaneCount && query->planeCount < OcclusionQuery::kMaxPlanes; ++i)
        std::memcpy(query->planes[query->planeCount++], camera.extraPlanes + 4 * i, 4 * sizeof(float));
    std::memcpy(query->eye, camera.position, sizeof(query->eye));

    int count = 0;
    const std::vector<OcclusionBox>& boxes = query->data->objectBoxes;
    // Stops once the output is full, so count never exceeds capacity and later objects go
    // untested. What is written is the index into the object table, not the user ID.
    for (size_t i = 0; i < boxes.size() && count < capacity; ++i)
    {
        if (IsQueryBoxVisible(*query, boxes[i].minimum, boxes[i].maximum))
            visibleObjects[count++] = int32_t(i);
    }
    if (visibleCount)
        *visibleCount = count;
    return 0;
}

bool IsOcclusionBoxVisible(const OcclusionQuery* query, const float minimum[3], const float maximum[3])
{
    // A plane count of zero means no camera has been stored yet.
    if (!query || query->planeCount == 0)
        return true;
    return IsQueryBoxVisible(*query, minimum, maximum);
}

std::vector<uint8_t> WriteOcclusionData(const std::vector<int32_t>& objectUserIDs,
                                        const std::vector<int32_t>& gateUserIDs, uint32_t version)
{
    // The append order is the layout LoadOcclusionData expects. The version is only stamped into
    // the header; for geometry data the boxes must still be appended, as
    // WriteOcclusionGeometryData does.
    std::vector<uint8_t> out(kOcclusionMagic, kOcclusionMagic + 4);
    AppendLittleEndian32(out, version);
    AppendLittleEndian32(out, uint32_t(objectUserIDs.size()));
    AppendLittleEndian32(out, uint32_t(gateUserIDs.size()));
    for (int32_t id : objectUserIDs)
        AppendLittleEndian32(out, uint32_t(id));
    for (int32_t id : gateUserIDs)
        AppendLittleEndian32(out, uint32_t(id));
    return out;
}

std::vector<uint8_t> WriteOcclusionGeometryData(const std::vector<int32_t>& objectUserIDs,
                                                const std::vector<int32_t>& gateUserIDs,
                                                const std::vector<OcclusionBox>& objectBoxes,
                                                const std::vector<OcclusionBox>& occluders)
{
    std::vector<uint8_t> out = WriteOcclusionData(objectUserIDs, gateUserIDs, kOcclusionDataGeometryVersion);
    AppendLittleEndian32(out, uint32_t(occluders.size()));
    // Runs over the user IDs, because their count is the one in the header. A missing box is
    // written as a point at the origin, and surplus boxes are ignored. Boxes are not checked here;
    // the loader refuses an inverted or non-finite one.
    for (size_t i = 0; i < objectUserIDs.size(); ++i)
    {
        const OcclusionBox box = i < objectBoxes.size() ? objectBoxes[i] : OcclusionBox{{0, 0, 0}, {0, 0, 0}};
        for (float value : box.minimum)
            AppendLittleEndianFloat(out, value);
        for (float value : box.maximum)
            AppendLittleEndianFloat(out, value);
    }
    for (const OcclusionBox& box : occluders)
    {
        for (float value : box.minimum)
            AppendLittleEndianFloat(out, value);
        for (float value : box.maximum)
            AppendLittleEndianFloat(out, value);
    }
    return out;
}
