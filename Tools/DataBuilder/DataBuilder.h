#pragma once
// DataBuilder: writes engine objects that live in memory into serialized
// files ("mainData", "level%d", "sharedassets%d.assets") with the engine's own
// write transfers, so the player reads exactly what its transfer routines
// wrote. Objects are placed into named files under local IDs; a reference to
// an object of another file of the build becomes an external reference of the
// referring file, named by the other file's name (the player resolves it
// against its data folder).
//
// Objects come from code (tests) or from a JSON description
// (DataBuilderJson.h). The builder does not own objects given to AddObject;
// it destroys those it made itself (AdoptObject) when it goes.
//
// Main thread (it runs transfer routines).

#include "Runtime/Transfer/ResourceImage.h"

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// File names of the data folder.
extern const char* const kMainDataFileName; // "mainData"
std::string LevelFileName(int32_t level);         // "level%d"
std::string SharedAssetsFileName(int32_t index);  // "sharedassets%d.assets"
// The engine's default resources file. Other files refer to it by its
// persistent path ("Library/kelto default resources", which the player maps
// onto this file of the data folder), so their references and the built-in
// resource table reach the same objects.
extern const char* const kDefaultResourcesFileName; // "kelto default resources"

struct DataBuilderOutputFile;

class ScriptMapper;
class ScriptAsset;
struct RtClass;

class DataBuilder
{
public:
    DataBuilder() = default;
    ~DataBuilder();
    DataBuilder(const DataBuilder&) = delete;
    DataBuilder& operator=(const DataBuilder&) = delete;

    // Declares a file; version 2 to 9 (the player reads all of them). The name
    // is a plain file name: not empty, ".", "..", and without '/' or a NUL
    // byte. A name declared already keeps its objects and takes the new version.
    bool AddFile(const std::string& name, uint32_t version = 9);
    bool HasFile(const std::string& name) const;
    // Puts object into the file under localID (0: one above the file's
    // highest). Returns the local ID, 0 when refused (unknown file, ID in use,
    // localID negative, object already placed) with error set.
    int32_t AddObject(const std::string& fileName, Object& object, int32_t localID = 0);
    // Destroys object together with the builder, unless it is gone by then.
    // The object must carry its instance ID already.
    void AdoptObject(Object& object);
    // The object placed at (file, local ID); null when none.
    Object* FindObject(const std::string& fileName, int32_t localID) const;
    // Whether some file of the build holds the object.
    bool IsPlaced(const Object& object) const;
    // Companion resource file bytes ("<name>.resG", ".res", ".resS").
    void SetResourceImage(const std::string& fileName, ResourceImageSlot slot, std::vector<uint8_t> bytes);
    // Appends bytes to a companion image; their offset in it, -1 for an unknown file.
    int64_t AppendResourceImage(const std::string& fileName, ResourceImageSlot slot, const std::vector<uint8_t>& bytes);

    // The bytes of one file; false for an unknown file. Every shader of the
    // build is baked first (ShaderBaking.h).
    bool BuildFile(const std::string& name, std::vector<uint8_t>& bytes);
    // Every file of the build, each followed by its resource images
    // ("<name>.resG", ".res", ".resS"), in declaration order; the raw files
    // last.
    bool BuildAllFiles(std::vector<DataBuilderOutputFile>& files);
    // Writes every file and its resource images into folder (created when
    // missing), all or nothing (WriteOutputFiles). False with error set when
    // something could not be written.
    bool WriteFiles(const std::string& folder);

    // The script mapper gets every shader of the build under its declared
    // name when the files are built (ShaderBaking.h).
    void MapAllShadersInto(ScriptMapper& mapper);

    // The build's script asset of a script class (ScriptObjects.cpp), made
    // on first use. When the files are built, a script asset nobody placed
    // goes into "mainData" when the build has it, else into the first file;
    // every scripting manager of the build then lists every script asset and,
    // after the engine's, the assemblies they name.
    ScriptAsset* GetScriptAsset(RtClass* klass);

    // Enters object into the resource container under path (ResourceEntries.cpp):
    // when the files are built, every resource manager of the build gets the
    // entry and the object's strong dependencies as its preload record. False
    // with error set for an empty path or one given twice; building fails
    // when entries exist and no resource manager does.
    bool AddResourceEntry(const std::string& path, Object& object);

    // A file the player reads as it is (movies, for one), written as
    // "Raw/<name>" of the output folder. The name is plain, as a file's; a
    // name given twice is refused.
    bool AddRawFile(const std::string& name, std::vector<uint8_t> bytes);

    const std::string& GetError() const { return m_Error; }
    // The files' names, then the raw files' ("Raw/<name>").
    std::vector<std::string> GetFileNames() const;

private:
    struct PlacedObject
    {
        int32_t localID;
        Object* object;
    };
    struct File
    {
        std::string name;
        uint32_t version = 9;
        std::vector<PlacedObject> objects; // ascending local ID
        std::vector<uint8_t> images[kResourceImageCount];
        bool hasImage[kResourceImageCount] = {};
    };
    struct Location
    {
        size_t file;
        int32_t localID;
    };
    friend class DataBuilderReferenceConverter;

    File* FindFile(const std::string& name);
    // What a build does to objects before they are written: shaders baked.
    bool PrepareObjectsForWrite();
    bool PrepareScripts();
    bool PrepareResources();
    bool BuildPreparedFile(const std::string& name, std::vector<uint8_t>& bytes);
    bool Fail(const std::string& error);

    std::vector<File> m_Files;
    std::map<int32_t, Location> m_Locations; // instance ID -> place
    struct AdoptedObject
    {
        int32_t instanceID;
        Object* object;
    };
    std::vector<AdoptedObject> m_Adopted;
    std::vector<int32_t> m_ShaderMappers; // instance IDs
    std::vector<std::pair<RtClass*, int32_t>> m_ScriptAssets; // class, instance ID
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_RawFiles;
    std::map<std::string, int32_t> m_ResourceEntries;         // lower-cased path -> instance ID
    std::string m_Error;
};
