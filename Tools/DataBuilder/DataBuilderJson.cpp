/*
 * Reads a JSON description and fills a DataBuilder with the files, objects, scripts and raw files
 * it names. The text is checked for depth and parsed, then DescriptionLoader expands templates and
 * works in passes: declare files, create objects, fill their fields, prepare scenes, add asset
 * bundles. Creation comes before filling so that a reference can reach any object of the
 * description, and PendingObject carries what the later pass needs. The first mistake ends the
 * load with an error that starts with its place in the document; what was added to the builder by
 * then stays there.
 */
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Tools/DataBuilder/AssetBundleBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DescriptionTemplates.h"
#include "Tools/DataBuilder/GeneratedAnimator.h"
#include "Tools/DataBuilder/GeneratedMesh.h"
#include "Tools/DataBuilder/GeneratedSound.h"
#include "Tools/DataBuilder/GeneratedSprite.h"
#include "Tools/DataBuilder/GeneratedTexture.h"
#include "Tools/DataBuilder/InMemoryForm.h"
#include "Tools/DataBuilder/ScriptObjects.h"
#include "Tools/DataBuilder/StaticBatching.h"
#include "Tools/DataBuilder/TypeTreeJsonEncoder.h"
#include "Tools/ShaderWrap/GlslWrap.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/Rendering/SceneSettings.h"

#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/Text/Font.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <filesystem>

using nlohmann::json;

namespace
{
// Deeper descriptions are refused before they are parsed: the encoder and
// the JSON library's copies and error texts recurse once per level. Real
// descriptions stay far below it.
constexpr int kMaxNestingDepth = 100;

// Whether text nests arrays and objects deeper than kMaxNestingDepth
// (brackets inside strings do not count).
bool NestsTooDeep(const std::string& text)
{
    // Counts open brackets in one pass without recursion, so the check itself cannot run out of
    // stack. The limit is inclusive: 100 open levels pass, and the bracket that opens level 101
    // ends the scan.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. Otherwise the brackets of the remaining text would be counted on the wrong
            // side.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxNestingDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

// An integer JSON value within [low, high]; false for anything else (floats,
// text, and numbers outside the range however large).
bool GetIntegerInRange(const json& value, int64_t low, int64_t high, int64_t& out)
{
    if (!value.is_number_integer())
        return false;
    // Large values are compared while still unsigned. Converted to int64_t first,
    // 18446744073709551615 would turn into -1 and could pass a range that allows negative numbers.
    if (value.is_number_unsigned())
    {
        const uint64_t wide = value.get<uint64_t>();
        // With a negative upper bound no unsigned value fits, and casting that bound to uint64_t
        // would make it huge, so this case is tested first.
        if (high < 0 || wide > static_cast<uint64_t>(high))
            return false;
        out = static_cast<int64_t>(wide);
        return out >= low;
    }
    out = value.get<int64_t>();
    return out >= low && out <= high;
}

// What the filling pass needs to know about an object made in the creating pass. The JSON pointers
// lead into the loader's expanded file list or into m_OwnedFields, so neither may move its
// elements while entries are pending.
struct PendingObject
{
    // The object's place in the description, used as the start of its error messages.
    std::string where;
    // The file that holds the object; references without a "file" are looked up there.
    std::string file;
    Object* object;
    // Null when the description gives neither "fields" nor "source".
    const json* fields;
    const json* renderData = nullptr;
    const json* sound = nullptr;
};

// { "width": W, "height": H, "format": "RGBA32" or a number, "mipmaps": bool,
//   "pattern": "solid" | "checkerboard" | "gradient" | "softSpot", "cell": N, "colors": [[r, g, b, a], [r, g, b, a]] }
bool ParseGeneratedTexture(const json& pixels, GeneratedTextureDescription& out, std::string& error)
{
    // Format names accepted as text, each with the number stored for it. A description may also
    // give the number itself.
    static const struct
    {
        const char* name;
        int32_t format;
    } kFormats[] = {{"Alpha8", 1}, {"ARGB4444", 2}, {"RGB24", 3}, {"RGBA32", 4}, {"ARGB32", 5}, {"RGB565", 7},
                    {"BGR24", 8},  {"RGBA4444", 13}, {"BGRA32", 14}};
    if (!pixels.is_object() || !pixels.contains("width") || !pixels.contains("height") ||
        !pixels["width"].is_number_integer() || !pixels["height"].is_number_integer())
    {
        error = "expects an object with integer \"width\" and \"height\"";
        return false;
    }
    const int64_t width = pixels["width"].get<int64_t>(), height = pixels["height"].get<int64_t>();
    // The limits are tested on the 64-bit values, before the narrowing to int below could change
    // them.
    if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
    {
        error = "\"width\" and \"height\" must be from 1 to 10000";
        return false;
    }
    out.width = int(width);
    out.height = int(height);
    if (pixels.contains("format"))
    {
        const json& format = pixels["format"];
        // -1 marks a format not recognised yet. A number from 1 to 63 is taken as it is, without a
        // look at the name table, so it may be one that has no name there; 0, 64 or 2.5 leave the
        // mark in place.
        out.format = -1;
        if (format.is_number_integer() && format.get<int64_t>() > 0 && format.get<int64_t>() < 64)
            out.format = int32_t(format.get<int64_t>());
        // Goes through the whole table and keeps the current value where the name differs:
        // "RGBA32" ends as 4, while an unknown name leaves -1 and is refused below. A format given
        // as a number passes through unchanged.
        for (const auto& known : kFormats)
            out.format = format.is_string() && format.get<std::string>() == known.name ? known.format : out.format;
        if (out.format < 0)
        {
            error = "unknown \"format\" " + format.dump();
            return false;
        }
    }
    if (pixels.contains("depth"))
    {
        // Accepted here for every texture class. CreateObjects then refuses a depth other than 1
        // for anything but a Texture3D.
        if (!pixels["depth"].is_number_integer() || pixels["depth"].get<int64_t>() < 1 ||
            pixels["depth"].get<int64_t>() > Texture3D::kMaxEdge)
        {
            error = "\"depth\" must be from 1 to 1024";
            return false;
        }
        out.depth = int(pixels["depth"].get<int64_t>());
    }
    if (pixels.contains("mipmaps"))
    {
        if (!pixels["mipmaps"].is_boolean())
        {
            error = "\"mipmaps\" must be true or false";
            return false;
        }
        out.mipmaps = pixels["mipmaps"].get<bool>();
    }
    if (pixels.contains("pattern"))
    {
        // A value that is not text becomes an empty name, which matches no pattern and so ends in
        // the same error as an unknown one.
        const std::string pattern = pixels["pattern"].is_string() ? pixels["pattern"].get<std::string>() : "";
        if (pattern == "solid")
            out.pattern = GeneratedTextureDescription::Pattern::Solid;
        else if (pattern == "checkerboard")
            out.pattern = GeneratedTextureDescription::Pattern::Checkerboard;
        else if (pattern == "gradient")
            out.pattern = GeneratedTextureDescription::Pattern::Gradient;
        else if (pattern == "softSpot")
            out.pattern = GeneratedTextureDescription::Pattern::SoftSpot;
        else if (pattern == "panel")
            out.pattern = GeneratedTextureDescription::Pattern::Panel;
        else
        {
            error = "\"pattern\" is \"solid\", \"checkerboard\", \"gradient\", \"softSpot\" or \"panel\"";
            return false;
        }
    }
    if (pixels.contains("cell"))
    {
        if (!pixels["cell"].is_number_integer() || pixels["cell"].get<int64_t>() < 1 ||
            pixels["cell"].get<int64_t>() > Texture2D::kMaxSize)
        {
            error = "\"cell\" must be from 1 to 10000";
            return false;
        }
        out.cell = int(pixels["cell"].get<int64_t>());
    }
    if (pixels.contains("colors"))
    {
        const json& colors = pixels["colors"];
        if (!colors.is_array() || colors.size() > 2)
        {
            error = "\"colors\" is an array of at most two [r, g, b, a] colours";
            return false;
        }
        // Colours that are not listed keep the defaults of the description struct. With one entry
        // just the first is replaced, and an empty array changes nothing.
        for (size_t i = 0; i < colors.size(); ++i)
        {
            if (!colors[i].is_array() || colors[i].size() != 4)
            {
                error = "a colour is [r, g, b, a]";
                return false;
            }
            for (size_t c = 0; c < 4; ++c)
            {
                // The unsigned test refuses negative numbers and fractions such as 0.5, so what
                // remains is a whole number that fits a byte.
                if (!colors[i][c].is_number_unsigned() || colors[i][c].get<uint64_t>() > 255)
                {
                    error = "colour components are bytes from 0 to 255";
                    return false;
                }
                out.colors[i][c] = uint8_t(colors[i][c].get<uint64_t>());
            }
        }
    }
    return true;
}

const char kSystemFontFolder[] = "/usr/share/fonts";

// An absolute path as it is; else the file beside the description, else the
// first file of that name under the system font folder (paths in sorted
// order, so every build picks the same one). Empty when none.
std::string FindFontFile(const std::string& name, const std::string& baseFolder)
{
    namespace fs = std::filesystem;
    // The error-code overloads of the filesystem calls report trouble here instead of throwing, so
    // an unreadable folder counts as a font not found.
    std::error_code error;
    if (name[0] == '/')
        return name;
    // Without a base folder the name is tried as it stands, relative to the working folder.
    const std::string beside = baseFolder.empty() ? name : AppendPathName(baseFolder, name);
    if (fs::is_regular_file(beside, error))
        return beside;
    // A name with a folder part is a path beside the description. The search below compares bare
    // file names, so it could not match one anyway.
    if (name.find('/') != std::string::npos)
        return std::string();
    std::vector<std::string> found;
    // Folders without read permission are skipped. Another error ends the walk, and the matches
    // found up to then still count.
    for (fs::recursive_directory_iterator it(kSystemFontFolder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
    {
        if (it->path().filename() == name && it->is_regular_file(error))
            found.push_back(it->path().string());
    }
    // Directory iteration has no defined order, so without the sort the pick could differ between
    // machines that have the same fonts.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

// Loads one document into the builder. Pending objects point into JSON that lives as long as the
// call to Load, and the pending list is not cleared afterwards, so a loader serves for a single
// load.
class DescriptionLoader
{
public:
    DescriptionLoader(DataBuilder& builder, std::string& error, std::string baseFolder)
        : m_Builder(builder), m_Error(error), m_BaseFolder(std::move(baseFolder))
    {
    }

    // Runs the passes in the order they depend on each other and stops at the first failure. The
    // order must be kept: objects need their declared file, references need the created objects,
    // and scenes and bundles read filled ones.
    bool Load(const json& document)
    {
        if (!document.is_object() || !document.contains("files") || !document["files"].is_array())
            return Fail("description", "expects an object with a \"files\" array");
        // The files written out and those file templates make, each with its
        // templates' objects appended.
        json described = document["files"];
        // Works on a copy of the "files" array, so templates can add whole files while the
        // document itself stays as it was parsed.
        if (!ExpandFileTemplates(document, described, m_Error))
            return false;
        // The final list, complete before any object is created. The passes below index it, and
        // pending objects keep pointers into it, so nothing may be added to it after this loop.
        json files = json::array();
        for (size_t i = 0; i < described.size(); ++i)
        {
            const json& file = described[i];
            if (!file.is_object() || !file.contains("templates"))
            {
                files.push_back(file);
                continue;
            }
            json expanded = file;
            json& objects = expanded["objects"];
            // Asking for a missing key on a non-const JSON object inserts null. A file made of
            // templates alone thus starts with an empty array here, while a value of another type
            // is refused below.
            if (objects.is_null())
                objects = json::array();
            if (!objects.is_array())
                return Fail("files[" + std::to_string(i) + "]", "\"objects\" must be an array");
            if (!ExpandDescriptionTemplates(file, "files[" + std::to_string(i) + "]", objects, m_Error))
                return false;
            files.push_back(std::move(expanded));
        }
        // Files first, so references may point at files described later.
        for (size_t i = 0; i < files.size(); ++i)
        {
            if (!DeclareFile(files[i], "files[" + std::to_string(i) + "]"))
                return false;
        }
        if (document.contains("scripts") && !AddScripts(document["scripts"]))
            return false;
        if (document.contains("raw") && !AddRawFiles(document["raw"]))
            return false;
        for (size_t i = 0; i < files.size(); ++i)
        {
            if (!CreateObjects(files[i], "files[" + std::to_string(i) + "]"))
                return false;
        }
        for (const PendingObject& pending : m_Pending)
        {
            // Every object of this description exists by now, so two objects may refer to each
            // other whatever their order. An object of a description that loads later cannot be
            // reached from here.
            if (!FillObject(pending))
                return false;
        }
        // Scene preparation reads the filled objects; bundles come after it.
        for (size_t i = 0; i < files.size(); ++i)
        {
            if (!PrepareScene(files[i], "files[" + std::to_string(i) + "]"))
                return false;
        }
        // Bundles last: their preload tables follow the filled references.
        for (size_t i = 0; i < files.size(); ++i)
        {
            if (files[i].contains("assetBundle") &&
                !CreateAssetBundle(files[i], "files[" + std::to_string(i) + "].assetBundle"))
                return false;
        }
        return true;
    }

private:
    // Joins place and reason, as in "files[0].objects[2]: an object needs a "class"", and returns
    // false so that callers can leave with it.
    bool Fail(const std::string& where, const std::string& what)
    {
        m_Error = where + ": " + what;
        return false;
    }

    bool DeclareFile(const json& file, const std::string& where)
    {
        if (!file.is_object() || !file.contains("name") || !file["name"].is_string())
            return Fail(where, "a file needs a \"name\"");
        const std::string name = file["name"].get<std::string>();
        // Used when "version" is absent. An explicit value is held to 2 to 9 here, so its error
        // names the entry in the description.
        uint32_t version = 9;
        if (file.contains("version"))
        {
            int64_t value = 0;
            if (!GetIntegerInRange(file["version"], 2, 9, value))
                return Fail(where, "\"version\" must be a number from 2 to 9");
            version = static_cast<uint32_t>(value);
        }
        // A name declared before, in this description or an earlier one, is accepted: the builder
        // keeps that file's objects and takes the version given now. Objects of both entries end
        // up in the same file.
        if (!m_Builder.AddFile(name, version))
            return Fail(where, m_Builder.GetError());
        if (file.contains("resources"))
            return DeclareResources(name, file["resources"], where + ".resources");
        return true;
    }

    // Sets the companion images of a file from literal byte arrays: "resS": [1, 2, 3] makes a
    // three-byte image. It runs while files are declared, before any object is created, so bytes
    // appended later land behind these.
    bool DeclareResources(const std::string& file, const json& resources, const std::string& where)
    {
        if (!resources.is_object())
            return Fail(where, "expects an object keyed by \"resG\", \"res\" or \"resS\"");
        for (auto it = resources.begin(); it != resources.end(); ++it)
        {
            int32_t slot = -1;
            // Keeps the index of the matching suffix and leaves -1 for an unknown key. The same
            // index serves as the image slot, so the suffix table and the slot numbering have to
            // agree.
            for (int32_t i = 0; i < kResourceImageCount; ++i)
                slot = it.key() == kResourceImageSuffixes[i] ? i : slot;
            if (slot < 0)
                return Fail(where, "unknown resource file '" + it.key() + "'");
            std::vector<uint8_t> bytes;
            if (!it.value().is_array())
                return Fail(where + "." + it.key(), "expects an array of bytes");
            for (const json& byte : it.value())
            {
                int64_t value = 0;
                if (!GetIntegerInRange(byte, 0, 255, value))
                    return Fail(where + "." + it.key(), "expects bytes from 0 to 255");
                bytes.push_back(static_cast<uint8_t>(value));
            }
            m_Builder.SetResourceImage(file, static_cast<ResourceImageSlot>(slot), std::move(bytes));
        }
        return true;
    }

    // Makes the objects of one file and applies what does not depend on other objects: script,
    // generated pixels, geometry, constants and font data. Fields, sound and render data are noted
    // in m_Pending for the pass that runs once all objects exist.
    bool CreateObjects(const json& file, const std::string& where)
    {
        const std::string name = file["name"].get<std::string>();
        if (!file.contains("objects"))
            return true;
        const json& objects = file["objects"];
        if (!objects.is_array())
            return Fail(where, "\"objects\" must be an array");
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const json& description = objects[i];
            // A template's object says which instance it was made for.
            const std::string at = description.is_object() && description.contains("$where")
                                       ? description["$where"].get<std::string>()
                                       : where + ".objects[" + std::to_string(i) + "]";
            if (!description.is_object())
                return Fail(at, "an object needs a \"class\"");
            // A script object is a ScriptBehaviour unless it names its class.
            const bool scripted = description.contains("script");
            // A class that is given must be text. One left out is allowed for a script object
            // alone, which then becomes a ScriptBehaviour.
            if (description.contains("class") ? !description["class"].is_string() : !scripted)
                return Fail(at, "an object needs a \"class\"");
            const std::string className =
                description.contains("class") ? description["class"].get<std::string>() : "ScriptBehaviour";
            // The lookup takes a C string, which ends at the first NUL byte. Without this test
            // "Mesh" followed by a NUL and other text would pass as Mesh.
            const int32_t classID = className.find('\0') == std::string::npos ? NameToClassID(className.c_str()) : -1;
            const ClassInfo* info = classID >= 0 ? FindClassInfo(classID) : nullptr;
            // Refuses unknown names as well as classes that are abstract or have no factory, since
            // none of these can be instantiated.
            if (!info || !info->factory || info->isAbstract)
                return Fail(at, "class '" + className + "' is not a registered class that can be created");
            // 0 means that no ID was given, and the builder then picks one above the file's
            // highest. An explicit 0 is refused, so it cannot be mistaken for this case.
            int64_t localID = 0;
            if (description.contains("id") && !GetIntegerInRange(description["id"], 1, INT32_MAX, localID))
                return Fail(at, "\"id\" must be a number from 1 to 2147483647");
            Object* object = Object::Produce(classID, 0, kMemBaseObject, kRegisterNow);
            if (!object)
                return Fail(at, "class '" + className + "' could not be created");
            // Adopted before it is placed, so the builder also destroys an object whose placement
            // is refused, for example because its ID is in use.
            m_Builder.AdoptObject(*object);
            // FillObject later hands the encoder the object's state as defaults, so fields left
            // out of the description depend on this reset.
            object->ResetToDefaults();
            if (m_Builder.AddObject(name, *object, static_cast<int32_t>(localID)) == 0)
                return Fail(at, m_Builder.GetError());
            if (description.contains("resource"))
            {
                const json& path = description["resource"];
                // Two failures share this branch: a path that is not text, and a path the builder
                // refuses, such as an empty one or one given twice. The message is chosen to
                // match.
                if (!path.is_string() || !m_Builder.AddResourceEntry(path.get<std::string>(), *object))
                    return Fail(at + ".resource", path.is_string() ? m_Builder.GetError()
                                                                    : "expects the object's resource path");
            }
            // Every object gets its script before any field is written, so a
            // reference to it finds its managed class whatever the order.
            if (scripted && !SetObjectScript(description["script"], at, *object))
                return false;
            if (description.contains("pixels"))
            {
                if (classID != ClassID::Texture2D && classID != ClassID::Cubemap && classID != ClassID::Texture3D)
                    return Fail(at, "\"pixels\" describes the pixels of a Texture2D, Cubemap or Texture3D");
                GeneratedTextureDescription generated;
                std::string error;
                if (!ParseGeneratedTexture(description["pixels"], generated, error))
                    return Fail(at + ".pixels", error);
                // Depth 1 is let through for flat textures because it is also what an absent
                // "depth" must amount to for them.
                if (generated.depth != 1 && classID != ClassID::Texture3D)
                    return Fail(at + ".pixels", "\"depth\" is for a Texture3D");
                // A Cubemap takes the Texture2D route; just a Texture3D is filled as a volume.
                const bool filled =
                    classID == ClassID::Texture3D
                        ? FillGeneratedVolume(*static_cast<Texture3D*>(object), generated, error)
                        : FillGeneratedTexture(*static_cast<Texture2D*>(object), generated, error);
                if (!filled)
                    return Fail(at + ".pixels", error);
            }
            if (description.contains("shape"))
            {
                if (classID != ClassID::Mesh || !description["shape"].is_string())
                    return Fail(at, "\"shape\" names the generated geometry of a Mesh");
                std::string error;
                if (!FillGeneratedMesh(*static_cast<Mesh*>(object), description["shape"].get<std::string>(), error))
                    return Fail(at + ".shape", error);
            }
            // One key serves two classes. The class test comes first, because the casts below
            // trust it to choose between avatar and controller.
            if (description.contains("constant"))
            {
                const json& kind = description["constant"];
                if ((classID != ClassID::Avatar && classID != ClassID::AnimatorController) || !kind.is_string())
                    return Fail(at, "\"constant\" names the generated constant of an Avatar or AnimatorController");
                std::string error;
                const bool filled =
                    classID == ClassID::Avatar
                        ? FillGeneratedAvatar(*static_cast<Avatar*>(object), kind.get<std::string>(), error)
                        : FillGeneratedController(*static_cast<AnimatorController*>(object), kind.get<std::string>(), error);
                if (!filled)
                    return Fail(at + ".constant", error);
            }
            if (description.contains("fontFile") && !AddFontFile(description["fontFile"], at, classID, *object))
                return false;
            // Points into the expanded file list. AddSourceText may redirect it to a merged copy,
            // so it must run before the pointer is stored in m_Pending.
            const json* fields = nullptr;
            if (description.contains("fields"))
                fields = &description["fields"];
            if (description.contains("source") && !AddSourceText(description["source"], at, fields))
                return false;
            if (description.contains("mapShaders"))
            {
                // False is accepted and does nothing; a value that is not a boolean, or any other
                // class, is an error. With true the mapper is just noted, and its shaders are
                // entered when the files are built.
                if (classID != ClassID::ScriptMapper || !description["mapShaders"].is_boolean())
                    return Fail(at, "\"mapShaders\": true fills a ScriptMapper with every shader of the build");
                if (description["mapShaders"].get<bool>())
                    m_Builder.MapAllShadersInto(*static_cast<ScriptMapper*>(object));
            }
            const json* renderData = nullptr;
            if (description.contains("renderData"))
            {
                // Checked now and used later: the render data needs the sprite's fields, which are
                // not filled yet. The class test here is what lets FillRenderData cast to Sprite
                // without asking again.
                if (classID != ClassID::Sprite || !description["renderData"].is_string())
                    return Fail(at, "\"renderData\" names the generated render data of a Sprite");
                renderData = &description["renderData"];
            }
            const json* sound = nullptr;
            if (description.contains("sound"))
            {
                // FillSound relies on both tests: it casts the object to AudioClip and reads the
                // value by key.
                if (classID != ClassID::AudioClip || !description["sound"].is_object())
                    return Fail(at, "\"sound\" describes the generated sound of an AudioClip");
                sound = &description["sound"];
            }
            // Added even when there is nothing to fill, in which case FillObject returns true
            // without touching the object.
            m_Pending.push_back(PendingObject{at, name, object, fields, renderData, sound});
        }
        return true;
    }

    // "fontFile": a TrueType/OpenType file whose bytes become a Font's
    // "m_FontData": an absolute path, a path relative to the description's
    // folder, or a bare file name of the system font folder.
    bool AddFontFile(const json& source, const std::string& at, int32_t classID, Object& object)
    {
        const std::string where = at + ".fontFile";
        // Tested before the cast to Font further down, which does no check of its own.
        if (classID != ClassID::Font)
            return Fail(where, "\"fontFile\" gives the font data of a Font");
        if (!source.is_string() || source.get<std::string>().empty())
            return Fail(where, "expects the path of a font file");
        const std::string path = FindFontFile(source.get<std::string>(), m_BaseFolder);
        std::string bytes;
        if (path.empty())
            return Fail(where, "font file '" + source.get<std::string>() +
                                   "' was found neither beside the description nor under " + kSystemFontFolder);
        // A folder is refused before the read is tried, so that both cases end in the same
        // message.
        if (DirectoryExists(path) || !ReadTextFile(path, bytes))
            return Fail(where, "'" + path + "' could not be read");
        static_cast<Font&>(object).SetFontData(bytes.data(), bytes.size());
        return true;
    }

    // "scripts": classes whose script assets the build carries though no
    // object uses them, so that the player adds them by class name.
    // "raw": [{"name": plain file name, "lines": [text, ...]}]: each file's
    // lines, each ending in a newline.
    bool AddRawFiles(const json& raw)
    {
        // Joins each file's lines into bytes: "lines": ["a", "b"] gives four bytes, "a", newline,
        // "b", newline. An empty array gives an empty file. A name that is not plain, or that was
        // used for an earlier raw file, is refused by the builder.
        if (!raw.is_array())
            return Fail("raw", "expects an array of {\"name\", \"lines\"} objects");
        for (size_t i = 0; i < raw.size(); ++i)
        {
            const std::string where = "raw[" + std::to_string(i) + "]";
            const json& file = raw[i];
            if (!file.is_object() || !file.contains("name") || !file["name"].is_string() || !file.contains("lines") ||
                !file["lines"].is_array())
                return Fail(where, "expects an object with a \"name\" and a \"lines\" array");
            std::string text;
            for (const json& line : file["lines"])
            {
                if (!line.is_string())
                    return Fail(where + ".lines", "expects texts");
                text += line.get<std::string>() + "\n";
            }
            if (!m_Builder.AddRawFile(file["name"].get<std::string>(), std::vector<uint8_t>(text.begin(), text.end())))
                return Fail(where, m_Builder.GetError());
        }
        return true;
    }

    // Has the build make the script asset of each named class. Asking the builder for the asset is
    // what creates it, so the kind is checked on an asset that exists already; a class of the
    // wrong kind ends the whole load.
    bool AddScripts(const json& scripts)
    {
        if (!scripts.is_array())
            return Fail("scripts", "expects an array of script class names");
        for (size_t i = 0; i < scripts.size(); ++i)
        {
            const std::string where = "scripts[" + std::to_string(i) + "]";
            if (!scripts[i].is_string() || scripts[i].get<std::string>().empty())
                return Fail(where, "expects the name of a script class (\"Namespace.Class\" or \"Class\")");
            std::string error;
            ScriptingClass* klass = FindDescribedScriptClass(scripts[i].get<std::string>(), error);
            if (!klass)
                return Fail(where, error);
            const int32_t kind = m_Builder.GetScriptAsset(klass)->GetScriptClassKind();
            if (kind != ScriptBehaviourClass && kind != ScriptableObjectClass)
                return Fail(where, GetScriptClassKindMessage(kind, scripts[i].get<std::string>()));
        }
        return true;
    }

    // "script": the managed class of a ScriptBehaviour; its script asset is
    // the build's one for that class.
    bool SetObjectScript(const json& script, const std::string& at, Object& object)
    {
        // Gives the object its managed class while objects are still being created.
        // ResolveReference depends on that, since the check of a script field looks at the
        // target's managed class, and the target may come later in the document.
        const std::string where = at + ".script";
        // Asks for the type rather than the class name, because "class" may name any creatable
        // class beside "script".
        ScriptBehaviour* behaviour = dynamic_cast<ScriptBehaviour*>(&object);
        if (!behaviour)
            return Fail(where, "a script is given to a ScriptBehaviour, not to a " + object.GetClassName());
        if (!script.is_string() || script.get<std::string>().empty())
            return Fail(where, "expects the name of a script class (\"Namespace.Class\" or \"Class\")");
        std::string error;
        ScriptingClass* klass = FindDescribedScriptClass(script.get<std::string>(), error);
        if (!klass)
            return Fail(where, error);
        // Objects with the same class share one script asset, which the builder makes on first
        // use.
        ScriptAsset* asset = m_Builder.GetScriptAsset(klass);
        const int32_t kind = asset->GetScriptClassKind();
        if (kind != ScriptBehaviourClass && kind != ScriptableObjectClass)
            return Fail(where, GetScriptClassKindMessage(kind, script.get<std::string>()));
        behaviour->SetScript(PPtr<ScriptAsset>(asset));
        // Asked for after SetScript. A class that cannot be instantiated is reported here, with
        // its name, rather than later when its fields are filled.
        if (!behaviour->GetInstance())
            return Fail(where, "no instance of '" + script.get<std::string>() + "' could be made");
        return true;
    }

    // "source": a file (relative to the description's folder) whose bytes
    // become the text of a TextAsset or Shader, its path "m_PathName" unless
    // the fields give one.
    bool AddSourceText(const json& source, const std::string& at, const json*& fields)
    {
        // Reads the file, expands its "#glsl" lines and hands back, through fields, a merged copy
        // of the object's fields with the text in it. The text then reaches the object by the same
        // route as fields written out in the description.
        const std::string where = at + ".source";
        if (!source.is_string() || source.get<std::string>().empty())
            return Fail(where, "expects the path of a text file");
        const std::string relative = source.get<std::string>();
        // A leading '/' marks an absolute path, which must not be joined to the base folder.
        const std::string path = m_BaseFolder.empty() || relative[0] == '/' ? relative
                                                                            : AppendPathName(m_BaseFolder, relative);
        std::string text, expanded, error;
        if (DirectoryExists(path) || !ReadTextFile(path, text))
            return Fail(where, "'" + path + "' could not be read");
        // A shader template's "#glsl" lines become wrapped program blocks.
        if (!ExpandGlslDirectives(text, GetParentPath(path), expanded, error))
            return Fail(where, path + ": " + error);
        text = std::move(expanded);
        // Starts from a copy of the given fields, or from an empty object when there are none, so
        // the description itself stays unchanged.
        json merged = fields ? *fields : json::object();
        if (!merged.is_object())
            return Fail(at + ".fields", "expects an object");
        // Replaces an "m_Script" the fields may give, whereas "m_PathName" below is set just when
        // it is missing. The path is stored as the description wrote it, not as resolved, so it
        // does not depend on where the description lies.
        merged["m_Script"] = text;
        if (!merged.contains("m_PathName"))
            merged["m_PathName"] = relative;
        // A deque keeps its elements in place when it grows at the end. In a vector the next
        // source could move them and leave earlier pending objects with dangling pointers.
        m_OwnedFields.push_back(std::move(merged));
        fields = &m_OwnedFields.back();
        return true;
    }

    // Turns a JSON reference into an instance ID and checks that the target suits the expected
    // type. { "id": 3 } means local ID 3 of currentFile; with "file" added, the same ID is looked
    // up in the named file. Failure is reported through error without a place, which the callers
    // put in front.
    bool ResolveReference(const std::string& currentFile, const json& reference, const std::string& type,
                          int32_t& instanceID, std::string& error)
    {
        instanceID = 0;
        // Null and 0 both mean no object and count as success with instance ID 0. Callers that
        // need a target have to test for that themselves.
        if (reference.is_null() || (reference.is_number_integer() && reference.get<int64_t>() == 0))
            return true;
        if (!reference.is_object() || !reference.contains("id") || !reference["id"].is_number_integer())
        {
            error = "a reference is null or { \"file\": NAME, \"id\": N }, got " + reference.dump();
            return false;
        }
        std::string file = currentFile;
        if (reference.contains("file"))
        {
            if (!reference["file"].is_string())
            {
                error = "a reference's \"file\" must be a file name";
                return false;
            }
            file = reference["file"].get<std::string>();
        }
        int64_t localID = 0;
        if (!GetIntegerInRange(reference["id"], 1, INT32_MAX, localID))
        {
            error = "a reference's \"id\" must be a number from 1 to 2147483647, got " + reference["id"].dump();
            return false;
        }
        // Searches the whole builder, so objects of descriptions loaded before can be found as
        // well.
        Object* target = m_Builder.FindObject(file, static_cast<int32_t>(localID));
        if (!target)
        {
            error = FormatString("no object %lld in file '%s'", static_cast<long long>(localID), file.c_str());
            return false;
        }
        // A script field's reference names a managed class ("$Texture2D").
        if (!type.empty() && type[0] == '$')
        {
            // The marker '$' is cut off before the comparison: "$Texture2D" asks whether the
            // target fits the managed class Texture2D. Such a name is not looked up among the
            // engine's classes, so this branch returns on its own.
            if (!FitsScriptReference(*target, type.substr(1)))
            {
                error = FormatString("object %lld of '%s' is a %s, the field expects a %s",
                                     static_cast<long long>(localID), file.c_str(), DescribeTarget(*target).c_str(),
                                     type.c_str() + 1);
                return false;
            }
            instanceID = target->GetInstanceID();
            return true;
        }
        const int32_t expected = NameToClassID(type.c_str());
        // Derived classes are accepted too. A type name that the class registry does not know
        // gives a negative ID, and the target then passes without a check.
        if (expected >= 0 && !IsDerivedFrom(target->GetClassID(), expected))
        {
            error = FormatString("object %lld of '%s' is a %s, the reference expects a %s",
                                 static_cast<long long>(localID), file.c_str(), target->GetClassName().c_str(),
                                 type.c_str());
            return false;
        }
        instanceID = target->GetInstanceID();
        return true;
    }

    // "ScriptBehaviour (Game.Weapon)" for a script object, else the class name.
    static std::string DescribeTarget(Object& target)
    {
        // Adds the managed class to the text, because the engine class reads ScriptBehaviour for
        // every script object without a more specific class and would not explain a mismatch.
        const ScriptBehaviour* behaviour = dynamic_cast<const ScriptBehaviour*>(&target);
        if (behaviour && behaviour->GetScriptClass())
            return target.GetClassName() + " (" + behaviour->GetScriptFullClassName() + ")";
        return target.GetClassName();
    }

    // The mesh renderers of a list of references.
    bool ResolveMeshRenderers(const std::string& fileName, const json& list, const std::string& where,
                              std::vector<MeshRenderer*>& renderers)
    {
        // An absent list arrives as a null value from the callers and is refused here together
        // with an empty one.
        if (!list.is_array() || list.empty())
            return Fail(where, "expects a non-empty array of MeshRenderer references");
        std::string error;
        for (size_t i = 0; i < list.size(); ++i)
        {
            int32_t instanceID = 0;
            // An empty error text means that the reference was valid but null, which a list of
            // renderers does not allow.
            if (!ResolveReference(fileName, list[i], "MeshRenderer", instanceID, error) || instanceID == 0)
                return Fail(where + "[" + std::to_string(i) + "]", error.empty() ? "a null renderer" : error);
            // The cast rests on the type name passed to ResolveReference, which refuses targets
            // that are not a MeshRenderer.
            renderers.push_back(static_cast<MeshRenderer*>(Object::FindByInstanceID(instanceID)));
        }
        return true;
    }

    // Per file, optional:
    //   "staticBatches": [ { "id": N, "root": REFERENCE or null, "renderers": [ REFERENCE... ] } ]
    //     combines the renderers' meshes into a new mesh placed in the file under N;
    //   "occlusion": { "settings": REFERENCE, "renderers": [ REFERENCE... ] }
    //     writes the level's occlusion data naming the renderers.
    bool PrepareScene(const json& file, const std::string& where)
    {
        // Runs when all fields of the description are filled, because combining meshes and baking
        // occlusion read the renderers. The combined mesh appears in its file at this point, so a
        // bundle can refer to it by ID, but an object's fields in the same description cannot.
        const std::string fileName = file["name"].get<std::string>();
        std::string error;
        if (file.contains("staticBatches"))
        {
            const json& batches = file["staticBatches"];
            if (!batches.is_array())
                return Fail(where + ".staticBatches", "must be an array");
            for (size_t i = 0; i < batches.size(); ++i)
            {
                const std::string at = where + ".staticBatches[" + std::to_string(i) + "]";
                const json& batch = batches[i];
                int64_t localID = 0;
                // Unlike an ordinary object, a batch has to state its ID; the builder is not asked
                // to pick one for the combined mesh.
                if (!batch.is_object() || !batch.contains("id") || !GetIntegerInRange(batch["id"], 1, INT32_MAX, localID))
                    return Fail(at, "a static batch needs an \"id\" from 1 to 2147483647 for its mesh");
                int32_t rootID = 0;
                // The root is optional: left out or null, it stays 0 and the meshes are combined
                // with a null root.
                if (batch.contains("root") && !ResolveReference(fileName, batch["root"], "Transform", rootID, error))
                    return Fail(at + ".root", error);
                std::vector<MeshRenderer*> renderers;
                if (!ResolveMeshRenderers(fileName, batch.contains("renderers") ? batch["renderers"] : json(), at + ".renderers",
                                          renderers))
                    return false;
                Transform* root = rootID ? static_cast<Transform*>(Object::FindByInstanceID(rootID)) : nullptr;
                Mesh* mesh = CombineStaticMeshes(renderers, root, error);
                if (!mesh)
                    return Fail(at, error);
                // Ownership goes to the builder first, so the mesh is destroyed with it even if
                // its ID turns out to be in use.
                m_Builder.AdoptObject(*mesh);
                if (m_Builder.AddObject(fileName, *mesh, int32_t(localID)) == 0)
                    return Fail(at, m_Builder.GetError());
            }
        }
        if (file.contains("occlusion"))
        {
            const std::string at = where + ".occlusion";
            const json& occlusion = file["occlusion"];
            int32_t settingsID = 0;
            // The conditions run from left to right, so the reference is resolved just when
            // "settings" exists. An error text from that step is kept; a missing or null reference
            // gets the general message.
            if (!occlusion.is_object() || !occlusion.contains("settings") ||
                !ResolveReference(fileName, occlusion["settings"], "SceneSettings", settingsID, error) || settingsID == 0)
                return Fail(at, error.empty() ? "needs a \"settings\" reference to a SceneSettings" : error);
            std::vector<MeshRenderer*> renderers;
            if (!ResolveMeshRenderers(fileName, occlusion.contains("renderers") ? occlusion["renderers"] : json(),
                                      at + ".renderers", renderers))
                return false;
            BakeOcclusionData(*static_cast<SceneSettings*>(Object::FindByInstanceID(settingsID)), renderers);
        }
        return true;
    }

    // { "id": N, "name": TEXT, "assets": [ { "path": TEXT, "asset": REFERENCE } ], "mainAsset": REFERENCE }
    bool CreateAssetBundle(const json& file, const std::string& where)
    {
        // Collects name, assets and main asset into the settings, then lets AddAssetBundle create
        // the bundle in this file. Every reference is resolved against this file unless it names
        // another one.
        const std::string fileName = file["name"].get<std::string>();
        const json& description = file["assetBundle"];
        if (!description.is_object())
            return Fail(where, "expects an object with \"assets\"");
        AssetBundleBuildSettings settings;
        if (description.contains("name"))
        {
            if (!description["name"].is_string())
                return Fail(where, "\"name\" must be a string");
            settings.bundleName = description["name"].get<std::string>();
        }
        // Stays 0 when no "id" is given, the value that asks AddObject for the next one.
        int64_t localID = 0;
        if (description.contains("id") && !GetIntegerInRange(description["id"], 1, INT32_MAX, localID))
            return Fail(where, "\"id\" must be a number from 1 to 2147483647");
        std::string error;
        if (description.contains("assets"))
        {
            const json& assets = description["assets"];
            if (!assets.is_array())
                return Fail(where, "\"assets\" must be an array");
            for (size_t i = 0; i < assets.size(); ++i)
            {
                const std::string at = where + ".assets[" + std::to_string(i) + "]";
                const json& entry = assets[i];
                if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string() ||
                    !entry.contains("asset"))
                    return Fail(at, "an asset needs a \"path\" and an \"asset\" reference");
                int32_t instanceID = 0;
                if (!ResolveReference(fileName, entry["asset"], "Object", instanceID, error))
                    return Fail(at, error);
                // A listed asset must exist, because its path would otherwise lead to nothing. The
                // main asset below gets no such test and may be null.
                if (instanceID == 0)
                    return Fail(at, "the asset reference is null");
                settings.assets.push_back({entry["path"].get<std::string>(), Object::FindByInstanceID(instanceID)});
            }
        }
        if (description.contains("mainAsset"))
        {
            int32_t instanceID = 0;
            if (!ResolveReference(fileName, description["mainAsset"], "Object", instanceID, error))
                return Fail(where + ".mainAsset", error);
            settings.mainAsset = Object::FindByInstanceID(instanceID);
        }
        if (!AddAssetBundle(m_Builder, fileName, settings, error, static_cast<int32_t>(localID)))
            return Fail(where, error);
        return true;
    }

    // Fields travel in the engine's own memory form: the object is written out, the JSON values
    // are laid over those bytes along the type tree, and the result is read back into the object.
    // Fields the JSON leaves out thus keep what the object held before.
    bool FillObject(const PendingObject& pending)
    {
        // An object without fields may still ask for a sound or render data, so both steps run
        // here as well; each returns at once when it was not requested.
        if (!pending.fields)
            return FillSound(pending) && FillRenderData(pending);
        TypeTree tree;
        GenerateTypeTree(*pending.object, tree, kTransferNoFlags);
        const std::vector<uint8_t> defaults = WriteInMemoryForm(*pending.object);
        std::vector<uint8_t> bytes;
        std::string error;
        // Ties references to this object's file, so an ID without "file" means an object beside
        // it. The captures are references, which holds because the resolver is used within this
        // call.
        const JsonReferenceResolver resolver = [&](const json& reference, const std::string& type, int32_t& id,
                                                   std::string& message) {
            return ResolveReference(pending.file, reference, type, id, message);
        };
        if (!EncodeFieldsFromJson(tree, *pending.fields, defaults, resolver, bytes, error))
            return Fail(pending.where, error);
        // A failed read means that the type tree, which guided the encoding, and the transfer
        // routine disagree on the layout. That points at the class rather than at the description.
        if (!ReadInMemoryForm(*pending.object, bytes))
            return Fail(pending.where, "class '" + pending.object->GetClassName() +
                                           "' did not read back its fields (its type tree and transfer routine disagree)");
        return FillSound(pending) && FillRenderData(pending);
    }

    // After the fields: a clip's load kind decides where its bytes go.
    bool FillSound(const PendingObject& pending)
    {
        if (!pending.sound)
            return true;
        const json& sound = *pending.sound;
        const std::string where = pending.where + ".sound";
        GeneratedSoundDescription description;
        if (sound.contains("encoding"))
        {
            const json& encoding = sound["encoding"];
            // Comparing a JSON value with text is false for other types, so a number here falls
            // through to the error without a type test of its own.
            if (encoding == "wav")
                description.encoding = GeneratedSoundDescription::Encoding::Wav;
            else if (encoding == "ogg")
                description.encoding = GeneratedSoundDescription::Encoding::Ogg;
            else
                return Fail(where + ".encoding", "expects \"wav\" or \"ogg\"");
        }
        if (sound.contains("waveform"))
        {
            const json& waveform = sound["waveform"];
            if (waveform == "sine")
                description.waveform = GeneratedSoundDescription::Waveform::Sine;
            else if (waveform == "noise")
                description.waveform = GeneratedSoundDescription::Waveform::NoiseBurst;
            else
                return Fail(where + ".waveform", "expects \"sine\" or \"noise\"");
        }
        // The types are tested up front because value() throws when a key is present with a type
        // that does not convert. A missing key is fine and keeps the default of the description
        // struct.
        for (const char* key : {"frequency", "seconds", "amplitude"})
            if (sound.contains(key) && !sound[key].is_number())
                return Fail(where + "." + key, "expects a number");
        for (const char* key : {"channels", "rate"})
            if (sound.contains(key) && !sound[key].is_number_integer())
                return Fail(where + "." + key, "expects a whole number");
        // Each call passes the current member as fallback, so { "seconds": 2 } changes the length
        // and leaves frequency, amplitude, channels and rate alone.
        description.frequency = sound.value("frequency", description.frequency);
        description.seconds = sound.value("seconds", description.seconds);
        description.amplitude = sound.value("amplitude", description.amplitude);
        description.channels = sound.value("channels", description.channels);
        description.rate = sound.value("rate", description.rate);
        std::string error;
        // Builder and file name go along because the clip's bytes may belong in the file's
        // companion image instead of the object.
        if (!FillGeneratedSound(*static_cast<AudioClip*>(pending.object), description, m_Builder, pending.file, error))
            return Fail(where, error);
        return true;
    }

    // After the fields: the sprite's rectangle, pivot and texture are known.
    bool FillRenderData(const PendingObject& pending)
    {
        if (!pending.renderData)
            return true;
        std::string error;
        // The text test was made when the object was created, so get cannot meet another type
        // here. An unknown name is reported by the call itself.
        if (!FillSpriteRenderData(*static_cast<Sprite*>(pending.object), pending.renderData->get<std::string>(),
                                  error))
            return Fail(pending.where + ".renderData", error);
        return true;
    }

    DataBuilder& m_Builder;
    // The caller's string, written directly by Fail and by the template helpers.
    std::string& m_Error;
    // Folder for relative source and font paths. When empty, such paths are used as they stand.
    std::string m_BaseFolder;
    // In creation order, file by file, which is also the order of filling.
    std::vector<PendingObject> m_Pending;
    std::deque<json> m_OwnedFields; // fields made here; pending objects point at them
};
} // namespace

bool LoadJsonDescription(const std::string& text, DataBuilder& builder, std::string& error,
                         const std::string& baseFolder)
{
    // Has to come before the parse, since the recursion it guards against starts with the JSON
    // values built there.
    if (NestsTooDeep(text))
    {
        error = FormatString("description: arrays and objects nest deeper than %d levels", kMaxNestingDepth);
        return false;
    }
    // With exceptions switched off, a syntax error yields a discarded value, which the next test
    // turns into an ordinary error return.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded())
    {
        error = "description: not valid JSON";
        return false;
    }
    // The document outlives the loader's work here, and each text gets a loader of its own. After
    // a failure the builder may hold part of the description, so it should not be used to write
    // files.
    DescriptionLoader loader(builder, error, baseFolder);
    return loader.Load(document);
}

bool LoadJsonDescriptionFile(const std::string& path, DataBuilder& builder, std::string& error)
{
    std::string text;
    // Tested apart from the read so that naming a folder by mistake gets a message of its own.
    if (DirectoryExists(path))
    {
        error = path + ": is a folder, not a description file";
        return false;
    }
    if (!ReadTextFile(path, text))
    {
        error = path + ": could not be read (missing, unreadable or not a regular file)";
        return false;
    }
    // The description's own folder becomes the base for relative paths, so the result does not
    // depend on the folder the program was started in.
    if (!LoadJsonDescription(text, builder, error, GetParentPath(path)))
    {
        // Puts the file's path in front, which tells several descriptions of one build apart.
        error = path + ": " + error;
        return false;
    }
    return true;
}
