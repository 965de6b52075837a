#pragma once
// Game.KeyValueFile: a dictionary of texts kept in a small text file of its
// own, with a version entry that resets the store when it is older than the
// version the code requires, and downloads stored as files beside it.
//
// File (UTF-8): one "key|value" line per entry, each ending in a line feed,
// in the dictionary's order. On reading, a line that splits at "|" into
// exactly two parts is an entry; others (none or several "|", empty lines)
// are skipped, so keys and values hold neither "|" nor a line feed. A key
// twice in the file raises ArgumentException, a version that is not a
// decimal integer FormatException, out of the constructor.
//
// Folder (FolderPath), by Application.platform, joined without separators
// (the texts carry the "/" they need):
//   11     persistentDataPath + folderName
//   8      the folder two levels above dataPath + "/Documents/" + folderName
//   other  dataPath + "/KeyValueStores/" + folderName
// The file is FolderPath() + fileName. Writes replace the file whole (a
// temporary file renamed over it); a missing folder is created.
//
// Entries are read and changed through `entries`; the file changes only in
// Save (and at the end of a StoreDownload that wrote a file). Log lines are
// written in development builds only, StoreDownload's refusal in every build.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"

#include <cstdint>

namespace KeltoEngine
{
class WWW;
}

namespace Game
{
using namespace Aotrun;

class KeyValueFile : public System::Object
{
    KELTO_MANAGED_CLASS(KeyValueFile, System::Object)

    using Entries = System::Collections::Generic::Dictionary<System::String, System::String>;

    static constexpr const char* kVersionKey = "version";
    static constexpr const char* kDefaultFileName = "store.txt";
    static constexpr const char* kDefaultFolderName = "KeyValueStore/";
    static constexpr const char* kDeviceMiddle = "/Documents/";
    static constexpr const char* kOtherMiddle = "/KeyValueStores/";
    // The value of a download's entry once its file is written.
    static constexpr const char* kDownloadedMarker = "downloaded";
    static constexpr const char* kRefusedNameText = "KeyValueFile: refused the download name ";

    KELTO_FIELD(public, Ref<System::String>, versionKey);
    KELTO_FIELD(public, Ref<System::String>, fileName);
    KELTO_FIELD(public, Ref<System::String>, folderName);
    KELTO_FIELD(public, Ref<Entries>, entries);

    // Loads folder + file and requires version 1.
    KELTO_CTOR(public, (Ref<System::String> folder, Ref<System::String> file));

    KELTO_METHOD(public, Ref<System::String>, FolderPath, ());
    KELTO_METHOD(public, void, Load, ());
    KELTO_METHOD(public, void, Parse, (Ref<System::String> text));
    KELTO_METHOD(public, Ref<System::String>, Serialize, ());
    KELTO_METHOD(public, void, Save, ());
    // Removes every entry, the version entry included.
    KELTO_METHOD(public, void, Clear, ());
    // Resets the entries to the bare version entry when it is missing or
    // older than required; true when it did. The file keeps its content
    // until the next Save.
    KELTO_METHOD(public, bool, EnsureVersion, (int32_t required));
    KELTO_METHOD(public_static, bool, IsOlder, (int32_t stored, int32_t required));
    // Writes the finished request's body to FolderPath() + name once: the
    // name's entry then holds the downloaded marker, and later calls return
    // without looking at the disk. A name that could leave the folder (empty,
    // holding "/" or a NUL, "." or "..") is refused with a logged error:
    // nothing is written or marked.
    KELTO_METHOD(public, void, StoreDownload, (Ref<KeltoEngine::WWW> request, Ref<System::String> name));
    // The file's text, or null when there is no file.
    KELTO_METHOD(public_static, Ref<System::String>, ReadText, (Ref<System::String> folder, Ref<System::String> name));
    KELTO_METHOD(public_static, void, WriteText,
                 (Ref<System::String> folder, Ref<System::String> name, Ref<System::String> text));

    // A name that stays inside the folder it is joined to.
    static bool IsPlainFileName(Ref<System::String> name);
};
} // namespace Game
