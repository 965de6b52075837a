/*
 * Collects live engine objects under a place, which is a file and a local ID, and turns them into
 * serialized file bytes, with companion images and raw files beside them. Callers declare a file
 * first, place objects in it, then build. m_Locations maps an instance ID to its place, and a
 * place names its file by index in m_Files. A build first prepares the objects (shaders, scripts,
 * resource entries), then runs each object's write transfer with a converter that turns instance
 * IDs into file and local IDs. Fail keeps the text of the last refusal in m_Error.
 */
#include "Tools/DataBuilder/DataBuilder.h"

#include "Tools/DataBuilder/DataBuilderOutput.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderBaking.h"

#include "Runtime/Rendering/GraphicsSettings.h"

#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Managers/BuiltinResourceManager.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/PersistentReferenceConverter.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <climits>

const char* const kMainDataFileName = "mainData";
const char* const kDefaultResourcesFileName = "kelto default resources";

std::string LevelFileName(int32_t level) { return FormatString("level%d", level); }
std::string SharedAssetsFileName(int32_t index) { return FormatString("sharedassets%d.assets", index); }

// References of the file being written, in file form: the file's own objects
// are (0, local ID); objects of other files of the build get a file ID in the
// order the file first refers to them.
class DataBuilderReferenceConverter : public PersistentReferenceConverter
{
public:
    // One converter serves one output file, because its list of externals is numbered for that
    // file alone. The argument file is an index in m_Files, and the builder must outlive the
    // converter.
    DataBuilderReferenceConverter(DataBuilder& builder, size_t file) : m_Builder(builder), m_File(file) {}

    // Says where an instance lives as seen from the file being written. When file 2 refers in turn
    // to objects of files 0, 3 and 0, m_Externals becomes [0, 3] and the file IDs are 1, 2 and 1,
    // because 0 stands for the file itself. Instance 0 gives (0, 0), the null reference.
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
        if (instanceID == 0)
            return;
        const auto it = m_Builder.m_Locations.find(instanceID);
        if (it == m_Builder.m_Locations.end())
        {
            WarningString(FormatString("Reference to instance %d, which no file of the build holds, is written as null",
                                       instanceID));
            return;
        }
        pathID = it->second.localID;
        if (it->second.file == m_File)
            return;
        const auto known = std::find(m_Externals.begin(), m_Externals.end(), it->second.file);
        if (known == m_Externals.end())
        {
            m_Externals.push_back(it->second.file);
            fileID = static_cast<int32_t>(m_Externals.size());
        }
        else
        {
            fileID = static_cast<int32_t>(known - m_Externals.begin()) + 1;
        }
    }
    // The converter is used for writing, so the reading direction gives null for any input.
    int32_t FileAndPathIDToInstanceID(int32_t, int32_t) override { return 0; }

    // The referenced files, in file-ID order.
    const std::vector<size_t>& GetExternals() const { return m_Externals; }

private:
    DataBuilder& m_Builder;
    size_t m_File;
    std::vector<size_t> m_Externals;
};

namespace
{
// Runs the object's own write transfer into a block cache, then joins the blocks into one vector.
// The converter has to be set before the transfer, because references are translated while the
// object writes itself.
std::vector<uint8_t> WriteObjectData(Object& object, PersistentReferenceConverter& converter)
{
    BlockMemoryCacheWriter sink(kMemFile);
    StreamWriteTransfer transfer(sink, kTransferSerializedFile);
    transfer.SetReferenceConverter(&converter);
    object.VirtualTransfer(transfer);
    transfer.CompleteWriting();
    const size_t length = sink.GetFileLength();
    std::vector<uint8_t> bytes(length);
    uint8_t* const* blocks = sink.GetCacheBlocks();
    for (size_t offset = 0; offset < length; offset += BlockMemoryCacheWriter::kBlockSize)
    {
        // The last block may be filled in part: for a length of two blocks and 10 bytes the pieces
        // are a block, a block and 10 bytes. A length of 0 skips the loop.
        const size_t piece = std::min(BlockMemoryCacheWriter::kBlockSize, length - offset);
        std::copy(blocks[offset / BlockMemoryCacheWriter::kBlockSize],
                  blocks[offset / BlockMemoryCacheWriter::kBlockSize] + piece, bytes.begin() + offset);
    }
    return bytes;
}

// A file name as the user wrote it, with a NUL byte shown as "\0".
std::string PrintableName(const std::string& name)
{
    // Messages are formatted from c_str(), where a raw NUL byte would end the text and hide the
    // rest of the name.
    std::string printable;
    for (char c : name)
        printable += c == '\0' ? std::string("\\0") : std::string(1, c);
    return printable;
}
} // namespace

DataBuilder::~DataBuilder()
{
    // By the ID noted at adoption: an object destroyed meanwhile must not be touched.
    for (const AdoptedObject& adopted : m_Adopted)
    {
        // The stored pointer is merely compared with what the ID finds now, so the memory of an
        // object that is gone is not read.
        if (Object::FindByInstanceID(adopted.instanceID) == adopted.object)
            DestroySingleObject(adopted.object);
    }
}

bool DataBuilder::Fail(const std::string& error)
{
    // Returns false so that a caller can record the error and leave in one statement.
    m_Error = error;
    return false;
}

DataBuilder::File* DataBuilder::FindFile(const std::string& name)
{
    for (File& file : m_Files)
    {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

bool DataBuilder::HasFile(const std::string& name) const
{
    // FindFile changes nothing itself, so casting const away here keeps this method's promise.
    return const_cast<DataBuilder*>(this)->FindFile(name) != nullptr;
}

std::vector<std::string> DataBuilder::GetFileNames() const
{
    std::vector<std::string> names;
    // Companion resource images get no entry in this list, although BuildAllFiles outputs them.
    for (const File& file : m_Files)
        names.push_back(file.name);
    for (const auto& raw : m_RawFiles)
        names.push_back(std::string(kRawFolderName) + "/" + raw.first);
    return names;
}

namespace
{
bool IsPlainFileName(const std::string& name)
{
    // Without '/' and the two dot names, a name stays directly inside its output folder. A NUL
    // byte would cut the name short wherever it is passed on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}
} // namespace

bool DataBuilder::AddFile(const std::string& name, uint32_t version)
{
    if (version < 2 || version > 9)
        return Fail(FormatString("File '%s': format version %u is not one of 2 to 9", name.c_str(), version));
    if (!IsPlainFileName(name))
        return Fail(FormatString("File name '%s' must be a plain file name", PrintableName(name).c_str()));
    if (File* file = FindFile(name))
    {
        file->version = version;
        return true;
    }
    File file;
    file.name = name;
    file.version = version;
    // Growing the vector may move the File entries, so a pointer from FindFile must not be kept
    // across this call. Places store the index for that reason.
    m_Files.push_back(std::move(file));
    return true;
}

bool DataBuilder::AddRawFile(const std::string& name, std::vector<uint8_t> bytes)
{
    if (!IsPlainFileName(name))
        return Fail(FormatString("Raw file name '%s' must be a plain file name", PrintableName(name).c_str()));
    for (const auto& raw : m_RawFiles)
    {
        if (raw.first == name)
            return Fail(FormatString("Raw file '%s' is given twice", PrintableName(name).c_str()));
    }
    m_RawFiles.emplace_back(name, std::move(bytes));
    return true;
}

// Checks everything before it changes anything, so a refused call leaves the file and m_Locations
// as they were. An object can have one place at most, because references are resolved through
// m_Locations, which holds one entry per instance ID.
int32_t DataBuilder::AddObject(const std::string& fileName, Object& object, int32_t localID)
{
    const auto refuse = [this](const std::string& error) {
        Fail(error);
        return 0;
    };
    File* file = FindFile(fileName);
    if (!file)
        return refuse(FormatString("Unknown file '%s'", fileName.c_str()));
    if (localID < 0)
        return refuse(FormatString("File '%s': local ID %d is negative", fileName.c_str(), localID));
    if (m_Locations.count(object.GetInstanceID()))
        return refuse(FormatString("Object %d is placed in a file already", object.GetInstanceID()));
    if (localID == 0)
    {
        // The list is ascending, so its last entry has the highest ID. With IDs 1 and 5 in use the
        // next is 6, and the gap stays open. Above INT32_MAX the addition would overflow, hence
        // the refusal.
        if (!file->objects.empty() && file->objects.back().localID == INT32_MAX)
            return refuse(FormatString("File '%s' has no local ID left", fileName.c_str()));
        localID = file->objects.empty() ? 1 : file->objects.back().localID + 1;
    }
    // Finds the first entry whose ID is not below localID. That is either the clash tested next or
    // the spot that keeps the list sorted: with IDs 2 and 7 present, a new 5 goes before the 7.
    const auto at = std::lower_bound(file->objects.begin(), file->objects.end(), localID,
                                     [](const PlacedObject& placed, int32_t id) { return placed.localID < id; });
    if (at != file->objects.end() && at->localID == localID)
        return refuse(FormatString("File '%s': local ID %d is in use", fileName.c_str(), localID));
    file->objects.insert(at, PlacedObject{localID, &object});
    m_Locations[object.GetInstanceID()] = Location{static_cast<size_t>(file - m_Files.data()), localID};
    return localID;
}

void DataBuilder::AdoptObject(Object& object) { m_Adopted.push_back({object.GetInstanceID(), &object}); }

Object* DataBuilder::FindObject(const std::string& fileName, int32_t localID) const
{
    for (const File& file : m_Files)
    {
        if (file.name != fileName)
            continue;
        for (const PlacedObject& placed : file.objects)
        {
            if (placed.localID == localID)
                return placed.object;
        }
    }
    return nullptr;
}

bool DataBuilder::IsPlaced(const Object& object) const { return m_Locations.count(object.GetInstanceID()) != 0; }

// Replaces the whole image. An empty one still sets hasImage, so BuildAllFiles then outputs an
// empty companion file. An unknown file or slot is ignored without an error.
void DataBuilder::SetResourceImage(const std::string& fileName, ResourceImageSlot slot, std::vector<uint8_t> bytes)
{
    File* file = FindFile(fileName);
    const int32_t index = static_cast<int32_t>(slot);
    if (!file || index < 0 || index >= kResourceImageCount)
        return;
    file->images[index] = std::move(bytes);
    file->hasImage[index] = true;
}

int64_t DataBuilder::AppendResourceImage(const std::string& fileName, ResourceImageSlot slot,
                                         const std::vector<uint8_t>& bytes)
{
    File* file = FindFile(fileName);
    const int32_t index = static_cast<int32_t>(slot);
    if (!file || index < 0 || index >= kResourceImageCount)
        return -1;
    std::vector<uint8_t>& image = file->images[index];
    // The size before the append is where the new bytes start: adding 20 bytes to an image of 100
    // returns 100 and leaves 120. An image that was not set before starts at offset 0.
    const int64_t offset = static_cast<int64_t>(image.size());
    image.insert(image.end(), bytes.begin(), bytes.end());
    file->hasImage[index] = true;
    return offset;
}

void DataBuilder::MapAllShadersInto(ScriptMapper& mapper)
{
    // Noted by instance ID, so a mapper destroyed before the build is skipped rather than touched.
    if (std::find(m_ShaderMappers.begin(), m_ShaderMappers.end(), mapper.GetInstanceID()) == m_ShaderMappers.end())
        m_ShaderMappers.push_back(mapper.GetInstanceID());
}

// Works on the objects of all files, even when BuildFile wants just one, and changes the live
// objects. It runs again on each build, so its steps have to bear repetition.
bool DataBuilder::PrepareObjectsForWrite()
{
    // By instance ID, not by the placed pointers: a placed object may be gone
    // (destroyed by its owner) while its file is not built.
    std::vector<std::pair<Location, int32_t>> placed;
    for (const auto& [instanceID, location] : m_Locations)
        placed.push_back({location, instanceID});
    // m_Locations is ordered by instance ID. Sorting by file and then local ID makes the order of
    // baking follow the places instead.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.first.file != b.first.file ? a.first.file < b.first.file : a.first.localID < b.first.localID;
    });
    std::vector<Object*> objects;
    for (const auto& entry : placed)
    {
        if (Object* object = Object::FindByInstanceID(entry.second))
            objects.push_back(object);
    }
    std::vector<ScriptMapper*> mappers;
    for (int32_t id : m_ShaderMappers)
    {
        Object* object = Object::FindByInstanceID(id);
        if (object && object->GetClassID() == ClassID::ScriptMapper)
            mappers.push_back(static_cast<ScriptMapper*>(object));
    }
    const std::vector<std::pair<Shader*, std::string>> declared = BakeShaders(objects, mappers);
    if (!PrepareScripts() || !PrepareResources())
        return false;

    // Graphics settings carry the default resources' hidden shaders: nothing
    // refers to them by material, yet the player needs them loaded.
    std::vector<PPtr<Shader>> hidden;
    for (const auto& [shader, name] : declared)
    {
        // Searching backwards from position 0 is a prefix test: "Hidden/Blur" passes,
        // "UI/Hidden/Blur" does not. The second condition keeps out hidden shaders that live in
        // other files of the build.
        if (name.rfind("Hidden/", 0) == 0 &&
            m_Files[m_Locations.at(shader->GetInstanceID()).file].name == kDefaultResourcesFileName)
            hidden.push_back(PPtr<Shader>(shader));
    }
    if (!hidden.empty())
    {
        for (Object* object : objects)
        {
            // By type, not class ID: tests stand other managers in class 30's slot.
            GraphicsSettings* settings = dynamic_cast<GraphicsSettings*>(object);
            if (!settings)
                continue;
            std::vector<PPtr<Shader>>& included = settings->GetAlwaysIncludedShaders();
            for (const PPtr<Shader>& shader : hidden)
            {
                // Keeps a second build, or a list that names the shader already, from holding it
                // twice.
                if (std::find(included.begin(), included.end(), shader) == included.end())
                    included.push_back(shader);
            }
        }
    }
    return true;
}

bool DataBuilder::BuildFile(const std::string& name, std::vector<uint8_t>& bytes)
{
    return PrepareObjectsForWrite() && BuildPreparedFile(name, bytes);
}

// Serializes one file whose objects are prepared already. Those objects must still be alive, since
// their stored pointers are used directly. On success bytes is replaced; for an unknown file it
// stays as it was.
bool DataBuilder::BuildPreparedFile(const std::string& name, std::vector<uint8_t>& bytes)
{
    File* file = FindFile(name);
    if (!file)
        return Fail(FormatString("Unknown file '%s'", name.c_str()));
    DataBuilderReferenceConverter converter(*this, static_cast<size_t>(file - m_Files.data()));
    SerializedFileWriterContents contents;
    contents.version = file->version;
    for (const PlacedObject& placed : file->objects)
    {
        SerializedFileWriterObject entry;
        entry.localID = placed.localID;
        entry.classID = placed.object->GetClassID();
        entry.data = WriteObjectData(*placed.object, converter);
        contents.objects.push_back(std::move(entry));
    }
    // Read after the last object is written, because the converter fills this list as references
    // turn up. Entry 0 here is file ID 1 in the object data, so the order must be kept.
    for (size_t index : converter.GetExternals())
    {
        SerializedFileWriterExternal external;
        external.pathName =
            m_Files[index].name == kDefaultResourcesFileName ? kBuiltinResourceFilePath : m_Files[index].name;
        contents.externals.push_back(external);
    }
    bytes = WriteSerializedFileBytes(contents);
    return true;
}

// Prepares once and then serializes each file, where calling BuildFile in a loop would prepare
// every time. After a failure the list may hold the files built so far, so use it when the result
// is true.
bool DataBuilder::BuildAllFiles(std::vector<DataBuilderOutputFile>& files)
{
    files.clear();
    if (!PrepareObjectsForWrite())
        return false;
    for (const File& file : m_Files)
    {
        DataBuilderOutputFile built;
        built.name = file.name;
        if (!BuildPreparedFile(file.name, built.bytes))
            return false;
        files.push_back(std::move(built));
        for (int32_t slot = 0; slot < kResourceImageCount; ++slot)
        {
            if (file.hasImage[slot])
                files.push_back({file.name + "." + kResourceImageSuffixes[slot], file.images[slot]});
        }
    }
    for (const auto& [name, bytes] : m_RawFiles)
        files.push_back({std::string(kRawFolderName) + "/" + name, bytes});
    return true;
}

bool DataBuilder::WriteFiles(const std::string& folder)
{
    std::vector<DataBuilderOutputFile> files;
    if (!BuildAllFiles(files))
        return false;
    std::string error;
    // Fail returns false, so a failed write both records its error and makes the whole expression
    // false.
    return WriteOutputFiles(folder, files, error) || Fail(error);
}
