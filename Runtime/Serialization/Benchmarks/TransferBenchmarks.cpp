// Stream reading through the transfer visitors against the plain copies a
// user would write instead: a large array of small structures read with
// StreamReadTransfer (from memory blocks, and from a file through the block
// cache) against memcpy and fread of the same bytes; and engine objects read,
// written and remapped per second; and a web stream's LZMA decoding against
// liblzma decoding the same payload. Prints the ratios ours / peer (above 1:
// ours is slower).
#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/FileCacherRead.h"
#include "Runtime/Transfer/GenerateIDFunctor.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/TransferFunctions.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Tools/DataBuilder/WebStreamWriter.h"

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>
#include <lzma.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Three floats, 12 bytes without padding, which lets Particle below stay free of gaps too.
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

// 48 bytes in memory and in the stream alike (a plain structure), so memcpy
// is the exact peer.
struct Particle
{
    static constexpr const char* kTypeName = "Particle";
    Vec3 position;
    Vec3 velocity;
    float color[4];
    int32_t id;
    uint32_t flags;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(velocity, "velocity");
        transfer.Transfer(color, "color");
        transfer.Transfer(id, "id");
        transfer.Transfer(flags, "flags");
    }
};
} // namespace

// Both lists name the members in the order in which Transfer visits them and memory holds them. A
// new member has to be added to the structure, to its Transfer and here.
KELTO_TRANSFER_PLAIN_LAYOUT(Vec3, x, y, z);
KELTO_TRANSFER_PLAIN_LAYOUT(Particle, position, velocity, color, id, flags);
// 12 + 12 + 16 + 4 + 4 = 48. Padding or an added field stops the build here, because the memcpy
// and fread peers copy whole structures straight out of the stream.
static_assert(sizeof(Particle) == 48);

namespace
{

// 65536 * 48 = 3145728 bytes of particles, 3145732 with the leading count. That spans 31 of the
// memory blocks and 439 of the file blocks below.
constexpr size_t kParticleCount = 65536;
constexpr size_t kMemoryBlockSize = 102400; // serialized files in memory
constexpr size_t kFileBlockSize = 7168;     // serialized files on disk

struct ParticleData
{
    std::vector<uint8_t> bytes; // the stream: count, then the particles
    std::string path;           // the same bytes in a file
};

// Builds the stream on the first call and returns the same static afterwards, so the transfers and
// their peers read identical bytes. The writer holds its output in blocks; they are joined into
// one vector, which the memcpy peer needs, and the same bytes are saved to a file for the file
// benchmarks.
ParticleData& GetParticleData()
{
    static ParticleData s_Data = [] {
        std::vector<Particle> particles(kParticleCount);
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            const float f = static_cast<float>(i);
            // Particle 3 gets position 3, 4, 5, velocity -3, 0.5, 6, id 3 and flags 1.
            particles[i] = {{f, f + 1, f + 2}, {-f, 0.5f, 2 * f}, {1, 0.5f, 0.25f, 1}, static_cast<int32_t>(i),
                            static_cast<uint32_t>(i & 1)};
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
        // mkstemp creates the file and replaces the X's with a unique ending. Only the name is
        // wanted, so the descriptor is closed at once and the file is written by path.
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
    // The blocks point into the one contiguous stream instead of copying it, so the stream must
    // outlive the reader; as a static it does. The last block holds just 73732 bytes, and the
    // total length given to the reader marks where it ends.
    for (size_t offset = 0; offset < data.bytes.size(); offset += kMemoryBlockSize)
        blocks.push_back(const_cast<uint8_t*>(data.bytes.data()) + offset);
    MemoryCacherReadBlocks source(blocks.data(), data.bytes.size(), kMemoryBlockSize);
    std::vector<Particle> particles;
    for (auto _ : state)
    {
        StreamReadTransfer read(kTransferNoFlags);
        // Opens the range from 0 to the full stream length. Each InitRead in these benchmarks is
        // paired with an End once the transfer is through.
        read.GetCachedReader().InitRead(source, 0, data.bytes.size());
        read.Transfer(particles, "m_Particles");
        read.GetCachedReader().End();
        // Nothing else uses the particles, so without this the compiler could drop work whose
        // result is never looked at.
        benchmark::DoNotOptimize(particles.data());
    }
    // All four array benchmarks count the same total, leading count included, so their byte rates
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes.size()));
}

void BM_ReadArrayMemcpy(benchmark::State& state)
{
    const ParticleData& data = GetParticleData();
    // Kept across iterations: resize allocates and zero-fills in the first one and finds the size
    // unchanged later, so those iterations time the copy.
    std::vector<Particle> particles;
    for (auto _ : state)
    {
        uint32_t count = 0;
        // The stream starts with the 32-bit element count and the particles follow at offset 4 in
        // their memory layout, so one memcpy of count * 48 bytes rebuilds the array.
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
        // Made inside the loop, so each iteration pays for opening the file, as the fread peer
        // does. The two cached blocks hold 14336 bytes, a small part of the stream, so blocks are
        // replaced all through the read.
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
        // Reads the count first, since it sizes the vector that the second fread fills directly.
        // When the count cannot be read, the vector stays as it was.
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

} // namespace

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
        // The base part comes first. This one field order serves reading, writing and remapping,
        // as VirtualTransfer is called below with each of the three visitors.
        Super::Transfer(transfer);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Layer, "m_Layer");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // Brings the stream back to its alignment after the bool, so that m_Position does not
        // follow directly on a lone byte.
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

// Creates the 4096 objects once and writes them one after another into a single stream, noting
// where each one starts and how long it is, then saves the stream to a file. The three object
// benchmarks share the result, and the objects live until main deletes them.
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
            // The IDs are computed from the index, not taken from other objects: object 5 refers
            // to 12 as its material and to 14 and 16 as its children.
            asset->m_Material = PPtr<BenchAsset>(2 * i + 2);
            asset->m_Children = {PPtr<BenchAsset>(2 * i + 4), PPtr<BenchAsset>(2 * i + 6)};
            set.objects.push_back(asset);
        }
        BlockMemoryCacheWriter writer(kMemTempOverflow);
        StreamWriteTransfer write(writer, kTransferNoFlags);
        for (BenchAsset* asset : set.objects)
        {
            // The start is taken before the transfer and the length after Align, so a range
            // includes its padding and the next object starts exactly where this range ends.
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
        // One file reader serves the whole pass. The objects are visited in stream order, so
        // neighbours lying in the same 7168-byte block can share it in the cache.
        FileCacherRead source(set.path, kFileBlockSize, 2);
        for (int i = 0; i < kObjectCount; ++i)
        {
            StreamReadTransfer read(kTransferNoFlags);
            read.GetCachedReader().InitRead(source, set.ranges[i].first, set.ranges[i].second);
            // Reads the range back into the object that wrote it, so the contents stay the same
            // from pass to pass and the write and remap benchmarks find the objects unchanged.
            set.objects[i]->VirtualTransfer(read);
            read.GetCachedReader().End();
        }
    }
    // One iteration is a full pass over the set, so 10 iterations count as 40960 objects.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kObjectCount);
}

// Each object written into its own block writer, as cloning does.
void BM_ObjectsWrite(benchmark::State& state)
{
    ObjectSet& set = GetObjectSet();
    // A single writer, made before the timed loop, takes the objects in turn; the visitor is made
    // anew for each of them.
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

// Answers each ID with itself, so a remap leaves the references as they were and can be repeated
// on the same objects. The count gives the pass a result that can be kept from being optimized
// away.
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

// A web stream of about 10 MiB of serialized-file-like content, as a
// download delivers it, and the LZMA payload inside it for the peer.
struct WebStreamData
{
    std::vector<uint8_t> file;
    std::vector<uint8_t> payload; // the 13-byte-headed LZMA stream
    size_t decodedSize = 0;
};

// Packs two files into one web stream, once: the particle stream and a generated text that grows
// line by line until it reaches 6 * 1048576 = 6291456 bytes. Both decode benchmarks draw on this
// result.
const WebStreamData& GetWebStreamData()
{
    static const WebStreamData s_Data = [] {
        WebStreamWriterContents contents;
        const ParticleData& particles = GetParticleData();
        contents.files.push_back({"sharedassets0.assets", particles.bytes});
        std::vector<uint8_t> text;
        for (int i = 0; text.size() < (6u << 20); ++i)
        {
            // For i = 33 the layer is 1 and the last number 33 * 7919 % 100003 = 61321, so the
            // lines vary and are not plain repeats. A line has at least 46 bytes, which keeps i
            // below 136771 and the product within an int; a much larger text would need a wider
            // type.
            const std::string line = "GameObject " + std::to_string(i) + " m_Layer " + std::to_string(i % 32) +
                                     " m_Name Object number " + std::to_string(i * 7919 % 100003) + "\n";
            text.insert(text.end(), line.begin(), line.end());
        }
        contents.files.push_back({"level0", std::move(text)});
        WebStreamData data;
        WebStreamWriterLayout layout;
        std::string error;
        data.file = WriteWebStreamBytes(contents, &error, &layout);
        // An empty result means that the writer failed. Neither decode benchmark has anything to
        // work on then, so the program ends with the writer's message.
        if (data.file.empty())
        {
            std::fprintf(stderr, "web stream not written: %s\n", error.c_str());
            std::exit(1);
        }
        // Everything behind the web stream's header is the LZMA payload, which liblzma can decode
        // on its own. The decoded size comes from the writer's layout and serves as the peer's
        // buffer size and as the byte count of both sides.
        data.payload.assign(data.file.begin() + static_cast<std::ptrdiff_t>(layout.headerSize), data.file.end());
        data.decodedSize = layout.payload.size();
        return data;
    }();
    return s_Data;
}

// The engine's path: a web stream fed with the whole download, decoded on
// its own thread into memory blocks, its directory parsed.
void BM_WebStreamDecode(benchmark::State& state)
{
    const WebStreamData& data = GetWebStreamData();
    for (auto _ : state)
    {
        WebStream* stream = KELTO_NEW(WebStream, kMemFile)(nullptr, 0, 0);
        stream->Retain();
        stream->FeedDownloadedData(data.file.data(), data.file.size(), true);
        stream->WaitAndUpdate();
        // A stream can be not ready without reporting an error, hence the fixed text.
        // SkipWithError marks the run as failed but does not leave the loop body, so Release is
        // still reached.
        if (!stream->IsReady())
            state.SkipWithError(stream->HasError() ? stream->GetError().c_str() : "web stream not ready");
        stream->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.decodedSize));
}

// The peer: liblzma's decoder of the same ".lzma" payload into one buffer.
void BM_LiblzmaDecode(benchmark::State& state)
{
    const WebStreamData& data = GetWebStreamData();
    // Sized to the exact decoded length and reused, so the peer does not allocate its output in
    // each iteration.
    std::vector<uint8_t> out(data.decodedSize);
    for (auto _ : state)
    {
        lzma_stream stream = LZMA_STREAM_INIT;
        // UINT64_MAX sets no memory limit for the decoder.
        if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK)
            state.SkipWithError("lzma_alone_decoder failed");
        stream.next_in = data.payload.data();
        stream.avail_in = data.payload.size();
        stream.next_out = out.data();
        stream.avail_out = out.size();
        // One call is enough, because the whole input and room for the whole output are supplied
        // up front; LZMA_FINISH says that no more input follows.
        const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
        // The buffer has no spare byte, so the decoder may fill it and return LZMA_OK before it
        // reports the end of the stream. The comparison of total_out shows whether all the bytes
        // came out.
        if ((result != LZMA_STREAM_END && result != LZMA_OK) || stream.total_out != data.decodedSize)
            state.SkipWithError("liblzma decode failed");
        // Frees the decoder's memory; each iteration sets up a new one.
        lzma_end(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.decodedSize));
}
} // namespace

int main(int argc, char** argv)
{
    // The main thread's ID and the web-stream set-up come before any benchmark or data builder
    // runs, as these create engine objects and streams.
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    WebStreamInitialize();
    // The names given here are repeated in the AddComparison calls below, so a renamed benchmark
    // has to be renamed there as well.
    benchmark::RegisterBenchmark("ReadArray/Transfer/memory", &BM_ReadArrayTransferMemory)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ReadArray/memcpy", &BM_ReadArrayMemcpy)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ReadArray/Transfer/file", &BM_ReadArrayTransferFile)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ReadArray/fread", &BM_ReadArrayFread)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Objects/Read", &BM_ObjectsRead)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Objects/Write", &BM_ObjectsWrite)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Objects/Remap", &BM_ObjectsRemap)->Unit(benchmark::kMicrosecond);
    // Several decodes a sample on both sides: a web stream's first chunk
    // waits 0 or 50 ms (whether its decoding thread looked at the queue
    // before the feed or after), and a one-decode sample would take one side
    // of that race whole.
    benchmark::RegisterBenchmark("WebStream/Decode", &BM_WebStreamDecode)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.4);
    // The engine decodes on another thread, whose work the calling thread's CPU time would leave
    // out, so wall-clock time is used. The peer gets the same clock and minimum time to keep the
    // ratio fair.
    benchmark::RegisterBenchmark("WebStream/liblzma", &BM_LiblzmaDecode)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.4);

    BenchmarkReport report("kelto_bench_serialization",
                           "transfer reads against memcpy/fread, web-stream decoding against liblzma");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("65536 structures from memory vs memcpy", "ReadArray/Transfer/memory", "ReadArray/memcpy", 1.5);
    report.AddComparison("65536 structures from a file vs fread", "ReadArray/Transfer/file", "ReadArray/fread", 2.0);
    report.AddComparison("web-stream LZMA decode vs liblzma", "WebStream/Decode", "WebStream/liblzma");
    char line[640];
    std::snprintf(line, sizeof(line),
                  "ReadArray: %zu plain structures of 48 bytes (stream layout = memory layout), read with StreamReadTransfer "
                  "from %zu-byte memory blocks, and from a file through FileCacherRead (%zu-byte blocks, 2 cached, "
                  "opened per iteration); the peers copy the same bytes with one memcpy / fopen+fread.",
                  kParticleCount, kMemoryBlockSize, kFileBlockSize);
    report.AddNote(line);
    report.AddNote("Objects: 4096 engine objects (name, scalars, two 3-float structures, 8 floats, 3 references), "
                   "each read from its own range of a file, written into a block writer, or remapped; no peer.");
    // Asking for the sizes builds the web stream, and with it the particle data, before Run
    // starts.
    std::snprintf(line, sizeof(line),
                  "WebStream: a %zu-byte web stream (LZMA preset 6) decoding to %zu bytes: fed whole to a WebStream "
                  "(decoding thread, memory blocks, directory) against lzma_alone_decoder on its payload into one "
                  "buffer. The decoding thread looks for downloaded chunks every 0.05 s, so a decode also waits 0 or "
                  "50 ms for its first chunk (whether the thread looked before the feed or after); a sample holds "
                  "the decodes of at least 0.4 s on each side.",
                  GetWebStreamData().file.size(), GetWebStreamData().decodedSize);
    report.AddNote(line);
    // The status is kept so that the clean-up below happens before it is returned.
    const int status = report.Run();
    // The objects can go only now, because the object benchmarks share them. Afterwards the set's
    // pointers are dangling and only its path is still used. If no benchmark has asked for the
    // set, this call builds it first.
    for (BenchAsset* asset : GetObjectSet().objects)
        Object::DeleteWithoutTeardown(asset);
    // The benchmarks reopen both files in each iteration, so they are deleted after Run.
    DeleteFileOrDirectory(GetParticleData().path);
    DeleteFileOrDirectory(GetObjectSet().path);
    WebStreamCleanup();
    return status;
}
