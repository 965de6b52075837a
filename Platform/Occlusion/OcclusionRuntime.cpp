#include "Platform/Occlusion/OcclusionRuntime.h"

#include <cstring>
#include <new>

struct OcclusionData
{
    uint32_t version = 0;
    std::vector<int32_t> objectUserIDs;
    std::vector<int32_t> gateUserIDs;
    std::vector<uint8_t> bytes;
};

struct OcclusionGateStates
{
    uint32_t* words = nullptr;
    size_t wordCount = 0;
};

struct OcclusionQuery
{
    const OcclusionData* data = nullptr;
    const OcclusionGateStates* gates = nullptr;
};

namespace
{
const char kOcclusionMagic[4] = {'K', 'V', 'I', 'S'};
const size_t kOcclusionHeaderSize = 16;

uint32_t ReadLittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendLittleEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
} // namespace

OcclusionData* LoadOcclusionData(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kOcclusionHeaderSize || std::memcmp(bytes, kOcclusionMagic, 4) != 0)
        return nullptr;
    const uint32_t version = ReadLittleEndian32(bytes + 4);
    if (version != kOcclusionDataVersion && version != kOcclusionDataDeprecatedVersion)
        return nullptr;
    const uint64_t objects = ReadLittleEndian32(bytes + 8);
    const uint64_t gates = ReadLittleEndian32(bytes + 12);
    // Counts are checked against the bytes present before anything is sized by them.
    if ((objects + gates) * 4 != size - kOcclusionHeaderSize)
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
    return data ? (data->gateUserIDs.size() + 31) / 32 * 4 : 0;
}

OcclusionGateStates* BuildOcclusionGateStates(void* buffer, size_t size)
{
    OcclusionGateStates* states = new OcclusionGateStates;
    states->words = static_cast<uint32_t*>(buffer);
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
    static_assert(sizeof(OcclusionQuery) <= kOcclusionQueryBufferSize);
    OcclusionQuery* query = new (buffer) OcclusionQuery;
    query->data = data;
    return query;
}

void DestroyOcclusionQuery(OcclusionQuery* query)
{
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

std::vector<uint8_t> WriteOcclusionData(const std::vector<int32_t>& objectUserIDs,
                                        const std::vector<int32_t>& gateUserIDs, uint32_t version)
{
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
