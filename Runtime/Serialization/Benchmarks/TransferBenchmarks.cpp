// Stream reading through the transfer visitors against the plain copies a
// user would write instead: a large array of small structures read with
// StreamReadTransfer (from memory blocks, and from a file through the block
// cache) against memcpy and fread of the same bytes; and engine objects read,
// written and remapped per second. Prints the ratios of the transfer's time
// to the peer's (above 1: the transfer is slower).
#include "Runtime/Serialization/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/FileCacherRead.h"
#include "Runtime/Serialization/Transfer/GenerateIDFunctor.h"
#include "Runtime/Serialization/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Files/FileUtilities.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct Vec3
{
    static constexpr const char* kTypeName = "Vector3f";
    static constexpr bool kMightContainPPtr = false;
    float x, y, z;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// 48 bytes in memory and in the stream alike, so memcpy is the exact peer.
struct Particle
{
    static constexpr const char* kTypeName = "Particle";
    static constexpr bool kMightContainPPtr = false;
    Vec3 position;
    Vec3 velocity;
    float color[4];
    int32_t id;
    uint8_t alive;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(velocity, "velocity");
        transfer.Transfer(color, "color");
        transfer.Transfer(id, "id");
        transfer.Transfer(alive, "alive");
        transfer.Align();
    }
};
static_assert(sizeof(Particle) == 48);

constexpr size_t kParticleCount = 65536;
constexpr size_t kMemoryBlockSize = 102400; // serialized files in memory
constexpr size_t kFileBlockSize = 7168;     // serialized files on disk

struct ParticleData
{
    std::vector<uint8_t> bytes; // the stream: count, then the particles
    std::string path;           // the same bytes in a file
};

ParticleData& GetParticleData()
{
    static ParticleData s_Data = [] {
        std::vector<Particle> particles(kParticleCount);
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            const float f = static_cast<float>(i);
            particles[i] = {{f, f + 1, f + 2}, {-f, 0.5f, 2 * f}, {1, 0.5f, 0.25f, 1}, static_cast<int32_t>(i),
                            static_cast<uint8_t>(i & 1)};
        }
        BlockMemoryCacheWriter writer(kMemTempOverflow);
        StreamWriteTransfer write(writer, kTransferNoFlags);
        write.Transfer(particles, "m_Particles");
        write.CompleteWriting();
        ParticleData data;
        data.bytes.resize(writer.GetFileLength());
        MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), writer.GetFileLength(), writer.GetCacheSize());
        blocks.DirectRead(data.bytes.data(), 0, data.bytes.size());
        char pattern[] = "/tmp/kelto-bench-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        data.path = pattern;
        WriteBytesToFile(data.bytes.data(), data.bytes.size(), data.path);
        return data;
    }();
    return s_Data;
}

void BM_ReadArrayTransferMemory(benchmark::State& state)
{
    const ParticleData& data = GetParticleData();
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < data.bytes.size(); offset += kMemoryBlockSize)
        blocks.push_back(const_cast<uint8_t*>(data.bytes.data()) + offset);
    MemoryCacherReadBlocks source(blocks.data(), data.bytes.size(), kMemoryBlockSize);
    std::vector<Particle> particles;
    for (auto _ : state)
    {
        StreamReadTransfer read(kTransferNoFlags);
        read.GetCachedReader().InitRead(source, 0, data.bytes.size());
        read.Transfer(particles, "m_Particles");
        read.GetCachedReader().End();
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes.size()));
}

void BM_ReadArrayMemcpy(benchmark::State& state)
{
    const ParticleData& data = GetParticleData();
    std::vector<Particle> particles;
    for (auto _ : state)
    {
        uint32_t count = 0;
        std::memcpy(&count, data.bytes.data(), 4);
        particles.resize(count);
        std::memcpy(particles.data(), data.bytes.data() + 4, count * sizeof(Particle));
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes.size()));
}

void BM_ReadArrayTransferFile(benchmark::State& state)
{
    const ParticleData& data = GetParticleData();
    std::vector<Particle> particles;
    for (auto _ : state)
    {
        FileCacherRead source(data.path, kFileBlockSize, 2);
        StreamReadTransfer read(kTransferNoFlags);
        read.GetCachedReader().InitRead(source, 0, data.bytes.size());
        read.Transfer(particles, "m_Particles");
        read.GetCachedReader().End();
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes.size()));
}

void BM_ReadArrayFread(benchmark::State& state)
{
    const ParticleData& data = GetParticleData();
    std::vector<Particle> particles;
    for (auto _ : state)
    {
        FILE* file = std::fopen(data.path.c_str(), "rb");
        uint32_t count = 0;
        if (std::fread(&count, 4, 1, file) == 1)
        {
            particles.resize(count);
            benchmark::DoNotOptimize(std::fread(particles.data(), sizeof(Particle), count, file));
        }
        std::fclose(file);
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes.size()));
}

// An engine object of a typical shape: a name, scalars, a small array, a
// nested structure and references.
class BenchAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(BenchAsset, EditorExtension, 4085, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    BenchAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Layer, "m_Layer");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_Children, "m_Children");
    }

    std::string m_Name;
    int32_t m_Layer = 0;
    bool m_Enabled = false;
    Vec3 m_Position{};
    Vec3 m_Scale{};
    std::vector<float> m_Weights;
    PPtr<BenchAsset> m_Material;
    std::vector<PPtr<BenchAsset>> m_Children;
};
} // namespace

KELTO_IMPLEMENT_OBJECT(BenchAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(BenchAsset)

namespace
{
constexpr int kObjectCount = 4096;

struct ObjectSet
{
    std::vector<BenchAsset*> objects;
    std::vector<std::pair<size_t, size_t>> ranges; // each object's bytes in the stream
    std::string path;                              // the stream as a file
    size_t length = 0;
};

ObjectSet& GetObjectSet()
{
    static ObjectSet s_Set = [] {
        ObjectSet set;
        for (int i = 0; i < kObjectCount; ++i)
        {
            BenchAsset* asset = KELTO_NEW(BenchAsset, kMemBaseObject)(kMemBaseObject, kRegisterNoLock);
            asset->m_Name = "Object number " + std::to_string(i);
            asset->m_Layer = i % 32;
            asset->m_Enabled = (i & 1) != 0;
            asset->m_Position = {1.0f * i, 2.0f, 3.0f};
            asset->m_Scale = {1, 1, 1};
            asset->m_Weights.assign(8, 0.125f);
            asset->m_Material = PPtr<BenchAsset>(2 * i + 2);
            asset->m_Children = {PPtr<BenchAsset>(2 * i + 4), PPtr<BenchAsset>(2 * i + 6)};
            set.objects.push_back(asset);
        }
        BlockMemoryCacheWriter writer(kMemTempOverflow);
        StreamWriteTransfer write(writer, kTransferNoFlags);
        for (BenchAsset* asset : set.objects)
        {
            const size_t start = write.GetCachedWriter().GetPosition();
            asset->VirtualTransfer(write);
            write.Align();
            set.ranges.push_back({start, write.GetCachedWriter().GetPosition() - start});
        }
        write.CompleteWriting();
        set.length = writer.GetFileLength();
        std::vector<uint8_t> bytes(set.length);
        MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), writer.GetFileLength(), writer.GetCacheSize());
        blocks.DirectRead(bytes.data(), 0, bytes.size());
        char pattern[] = "/tmp/kelto-bench-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        set.path = pattern;
        WriteBytesToFile(bytes.data(), bytes.size(), set.path);
        return set;
    }();
    return s_Set;
}

// Each object read on its own, as the persistent manager reads them: a
// visitor and a reader range per object over the file's block cache.
void BM_ObjectsRead(benchmark::State& state)
{
    ObjectSet& set = GetObjectSet();
    for (auto _ : state)
    {
        FileCacherRead source(set.path, kFileBlockSize, 2);
        for (int i = 0; i < kObjectCount; ++i)
        {
            StreamReadTransfer read(kTransferNoFlags);
            read.GetCachedReader().InitRead(source, set.ranges[i].first, set.ranges[i].second);
            set.objects[i]->VirtualTransfer(read);
            read.GetCachedReader().End();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kObjectCount);
}

// Each object written into its own block writer, as cloning does.
void BM_ObjectsWrite(benchmark::State& state)
{
    ObjectSet& set = GetObjectSet();
    BlockMemoryCacheWriter writer(kMemTempOverflow);
    for (auto _ : state)
    {
        for (BenchAsset* asset : set.objects)
        {
            StreamWriteTransfer write(writer, kTransferCloneObject);
            asset->VirtualTransfer(write);
            write.CompleteWriting();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kObjectCount);
}

class CountingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        ++count;
        return instanceID;
    }
    int64_t count = 0;
};

void BM_ObjectsRemap(benchmark::State& state)
{
    ObjectSet& set = GetObjectSet();
    CountingFunctor functor;
    for (auto _ : state)
    {
        for (BenchAsset* asset : set.objects)
        {
            PPtrRemapTransfer remap(kTransferNoFlags, false, &functor);
            asset->VirtualTransfer(remap);
        }
    }
    benchmark::DoNotOptimize(functor.count);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kObjectCount);
}

class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatios(const std::map<std::string, double>& times)
{
    const auto ratio = [&](const char* ours, const char* peer) {
        const auto a = times.find(ours);
        const auto b = times.find(peer);
        if (a == times.end() || b == times.end() || b->second <= 0)
            return;
        std::printf("%-28s / %-20s %6.2f\n", ours, peer, a->second / b->second);
    };
    std::printf("\nTime of the transfer read to its peer's for %zu particles (%zu bytes); above 1: slower\n",
                kParticleCount, kParticleCount * sizeof(Particle) + 4);
    ratio("ReadArray/Transfer/memory", "ReadArray/memcpy");
    ratio("ReadArray/Transfer/file", "ReadArray/fread");
}

benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* benchmark)
{
    return benchmark->Repetitions(5)->MinTime(0.1)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}
} // namespace

int main(int argc, char** argv)
{
    Configure(benchmark::RegisterBenchmark("ReadArray/Transfer/memory", &BM_ReadArrayTransferMemory));
    Configure(benchmark::RegisterBenchmark("ReadArray/memcpy", &BM_ReadArrayMemcpy));
    Configure(benchmark::RegisterBenchmark("ReadArray/Transfer/file", &BM_ReadArrayTransferFile));
    Configure(benchmark::RegisterBenchmark("ReadArray/fread", &BM_ReadArrayFread));
    Configure(benchmark::RegisterBenchmark("Objects/Read", &BM_ObjectsRead));
    Configure(benchmark::RegisterBenchmark("Objects/Write", &BM_ObjectsWrite));
    Configure(benchmark::RegisterBenchmark("Objects/Remap", &BM_ObjectsRemap));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter.times);
    benchmark::Shutdown();
    for (BenchAsset* asset : GetObjectSet().objects)
        Object::DeleteWithoutTeardown(asset);
    DeleteFileOrDirectory(GetParticleData().path);
    DeleteFileOrDirectory(GetObjectSet().path);
    return 0;
}
