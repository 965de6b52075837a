// libFuzzer target for the serialized-file reader: header, metadata and the
// reading of every object in the table through a class with strings, arrays
// and references. Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus (files made by the
// data builder's file writer) and exits.

#include "Tools/DataBuilder/SerializedFileWriter.h"

#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Feeds each input to the serialized-file reader as a file held in memory blocks, then reads and
// destroys, one at a time, the objects that the parsed table lists. FuzzAsset supplies the object
// side: its single Transfer defines the byte layout, and it mixes plain values, strings, arrays, a
// map and references to its own type. The same class fills the seed files, so seeds and reads
// agree on the layout. Registration runs once and must finish before a seed is made or an input is
// read, while each input builds its own blocks and reader.
class FuzzAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(FuzzAsset, EditorExtension, 4094, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    FuzzAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    // The order of these calls is the stream layout. Moving, adding or removing one shifts the
    // fields after it, so seeds written earlier no longer line up.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Flag, "m_Flag");
        // The flag is narrower than the fields around it, so the stream is realigned before the
        // string. This has to stay between the two, or the layout of everything after it changes.
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Other, "m_Other", kMetaStrongReference);
        transfer.Transfer(m_Numbers, "m_Numbers");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Map, "m_Map");
    }

    int32_t m_Value = 0;
    bool m_Flag = false;
    std::string m_Name;
    PPtr<FuzzAsset> m_Other;
    std::vector<float> m_Numbers;
    std::vector<std::string> m_Names;
    std::map<int32_t, PPtr<FuzzAsset>> m_Map;
};
KELTO_IMPLEMENT_OBJECT(FuzzAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(FuzzAsset)

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

std::vector<uint8_t> AssetBytes(FuzzAsset& asset)
{
    BlockMemoryCacheWriter sink(kMemFile);
    StreamWriteTransfer transfer(sink, kTransferSerializedFile);
    asset.VirtualTransfer(transfer);
    // Finishing comes before the length is asked for, so the size and blocks used below are those
    // of the completed write.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(sink.GetFileLength());
    // The sink keeps its data in separate blocks, so each byte is found by division: with blocks
    // of B bytes, byte B + 3 is offset 3 of block 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = sink.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

void WriteSeeds(const std::string& folder)
{
    FuzzAsset* asset = static_cast<FuzzAsset*>(Object::Produce(FuzzAsset::kClassID, 0, kMemBaseObject, kRegisterNow));
    asset->m_Value = 7;
    asset->m_Flag = true;
    asset->m_Name = "seed";
    asset->m_Numbers = {1.5f, -2.0f};
    asset->m_Names = {"a", "bc"};
    SerializedFileWriterObject object;
    object.localID = 1;
    object.classID = FuzzAsset::kClassID;
    object.data = AssetBytes(*asset);
    // The bytes were already copied into the seed object, so the asset can go before the files are
    // built.
    DestroySingleObject(asset);

    SerializedFileWriterContents v9;
    v9.objects = {object};
    // Both variants are copies of v9, which stays as it is: one object with local ID 1. The
    // version 8 file gets a second object with the same bytes under ID 3, leaving a gap in the
    // IDs, and one external reference.
    SerializedFileWriterContents v8 = v9;
    v8.version = 8;
    v8.objects.push_back(object);
    v8.objects[1].localID = 3;
    SerializedFileWriterExternal external;
    external.pathName = "sharedassets0.assets";
    v8.externals.push_back(external);
    SerializedFileWriterContents wide = v9;
    wide.longObjectIDs = true;
    wide.objects[0].localID = 2;
    const std::pair<const char*, SerializedFileWriterContents*> seeds[] = {{"v9", &v9}, {"v8", &v8}, {"wide", &wide}};
    for (const auto& seed : seeds)
    {
        const std::vector<uint8_t> bytes = WriteSerializedFileBytes(*seed.second);
        WriteBytesToFile(bytes.data(), bytes.size(), folder + "/" + seed.first);
    }
    // A header that declares no metadata bytes at all once reached a string
    // search over a null buffer.
    std::vector<uint8_t> noMetadata = WriteSerializedFileBytes(v9);
    // The metadata size sits in the header's first four bytes, and zero reads the same in either
    // byte order. The rest of the file stays, so only the declared size changes.
    std::fill(noMetadata.begin(), noMetadata.begin() + 4, 0);
    WriteBytesToFile(noMetadata.data(), noMetadata.size(), folder + "/no-metadata");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    RegisterObjectsClasses();
    RegisterClassCallbacks(FuzzAsset::kClassID, &FuzzAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    // Comes after registration because the seeds need a FuzzAsset produced by class ID, and before
    // the quiet hook so messages from seed writing still show.
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Memory files come in blocks; the last one is only partly valid.
    const size_t blockSize = SerializedFile::kMemoryBlockSize;
    // The extra block keeps the list from being empty for a size of 0. A size of exactly two
    // blocks gives three, the last holding only filler.
    const size_t blockCount = size / blockSize + 1;
    // Each block is its own heap allocation, so address sanitizer can catch an access past its
    // end. The outer vector never grows afterwards, which keeps the pointers collected below
    // valid.
    std::vector<std::vector<uint8_t>> storage(blockCount, std::vector<uint8_t>(blockSize, 0xEE));
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < blockCount; ++i)
    {
        const size_t offset = i * blockSize;
        // Skips the block that holds no input, so nothing is copied from the data pointer when the
        // input is empty.
        if (offset < size)
            std::memcpy(storage[i].data(), data + offset, std::min(blockSize, size - offset));
        blocks.push_back(storage[i].data());
    }
    // Declared after the storage, so it is destroyed first and its blocks outlive it.
    SerializedFile file;
    if (!file.InitializeMemoryBlocks(blocks.data(), size, 0, 0))
        return 0;
    for (const SerializedObjectInfo& info : file.GetObjects())
    {
        Object* object = nullptr;
        // A failed read is an acceptable outcome, so the result is not checked.
        file.ReadObject(info.localID, 0, kRegisterNow, false, nullptr, object);
        DestroySingleObject(object);
    }
    return 0;
}
