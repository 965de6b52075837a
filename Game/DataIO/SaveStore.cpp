// SaveStore's file: location, layouts, reading, writing and versions.
#include "Game/DataIO/SaveStore.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Core/GameSettings.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Boolean.h"
#include "Platform/Aotrun/System/Collections/DictionaryEntry.h"
#include "Platform/Aotrun/System/IO/BinaryWriter.h"
#include "Platform/Aotrun/System/IO/Directory.h"
#include "Platform/Aotrun/System/IO/File.h"
#include "Platform/Aotrun/System/IO/FileStream.h"
#include "Platform/Aotrun/System/IO/MemoryStream.h"
#include "Platform/Aotrun/System/IO/Path.h"
#include "Platform/Aotrun/System/Int32.h"
#include "Platform/Aotrun/System/Single.h"
#include "Platform/Aotrun/System/Text/Encoding.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

#include <cmath>

namespace Game
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using System::String;
using System::Collections::DictionaryEntry;
using System::Collections::Hashtable;
using System::IO::BinaryWriter;
using System::IO::Directory;
using System::IO::File;
using System::IO::FileAccess;
using System::IO::FileMode;
using System::IO::FileShare;
using System::IO::FileStream;
using System::IO::MemoryStream;
using System::Text::Encoding;
using System::Text::StringBuilder;

namespace
{
using Bytes = Array<uint8_t>;

// The stem and suffixes of the file names (see the header).
const char* const kFileStem = "gamesave";
const char* const kDebugSuffix = ".debug.sav";
const char* const kReleaseSuffix = ".sav";
// The temporary's suffix follows the whole file name, as in "gamesave12.sav.tmp", so
// FindOlderVersion, which asks for exact names, does not take a left-over temporary for a save.
const char* const kTemporarySuffix = ".tmp";
// Other platforms keep the saves beside the data.
const char* const kOtherPlatformSubPath = "/Saves";
// Platform 11: a path under the shared storage ("/Android/data/") keeps its
// saves beside "files", any other beside "cache".
const char* const kPathMarker = "/Android/data/";
// Which of these two parts is replaced depends on kPathMarker: ".../Android/data/x/files" becomes
// ".../Android/data/x/saves", while a path without the marker has its "/cache" part replaced
// instead.
const char* const kPathPartWithMarker = "/files";
const char* const kPathPartWithoutMarker = "/cache";
const char* const kPathReplacement = "/saves";

const char* const kScramblerKeyDefault = "Kelto save data, not a secret";

// Release layout: an int32 count, then one int32 word per byte.
constexpr int32_t kWordSize = 4;
// Development layout: the count's 7-bit groups take at most five bytes.
constexpr int32_t kMaxLengthBytes = 5;

// Guards the logging of whole save texts only. The file layout follows the isRelease field, which
// is set once in cctor.
bool IsDevelopment() { return Debug::get_isDebugBuild(); }

// Accepts a null exception, so the callers can append the result to a log line without a check of
// their own.
Ref<String> MessageOf(Ref<System::Exception> error)
{
    return error ? error->get_Message() : Ref<String>("no further detail"_s);
}

// The lengths are compared first, which keeps the loop inside both arrays.
bool SameBytes(Ref<Bytes> a, Ref<Bytes> b)
{
    if (a->Length() != b->Length())
        return false;
    for (int32_t i = 0; i < a->Length(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Swallows the exception on purpose: WriteFile calls this from its error handler, and a failed
// clean-up must not replace the save error that is logged right after it.
void DeleteQuietly(Ref<String> path)
{
    TryCatch<System::Exception>([&] { File::Delete(path); }, [](Ref<System::Exception>) {});
}
} // namespace

// Gives every static field a value first and only then does the work that may raise, so that after
// a failed start the class still has an empty table and usable strings. The plain Load at the end
// fills the table through ReadFile and ParseText.
void SaveStore::cctor()
{
    StaticFields& s = Statics();
    s.isRelease = !Debug::get_isDebugBuild();
    s.values = New<Hashtable>();
    s.dirty = false;
    s.saveText = ""_s;
    s.loadedText = ""_s;
    s.foundVersion = 0;
    s.loadedAtStart = false;
    s.fileNamePrefix = "/"_s + String::New(kFileStem);
    s.fileNameSuffix = String::New(s.isRelease ? kReleaseSuffix : kDebugSuffix);
    s.scrambler = New<ByteScrambler>();
    s.cachedDirectory = ""_s;
    s.pathReplacement = String::New(kPathReplacement);
    s.pathPartWithMarker = String::New(kPathPartWithMarker);
    s.pathPartWithoutMarker = String::New(kPathPartWithoutMarker);
    s.pathHasMarker = false;
    s.filePath = ""_s;
    // Nothing here may raise: a class whose initialiser fails is unusable
    // for the rest of the run, and the game would lose its saves with it.
    TryCatch<System::Exception>(
        [&] {
            Ref<String> persistent = Application::get_persistentDataPath();
            // Must come before PathOfVersion: on platform 11 GetDirectory picks the part to
            // replace by this flag and then keeps the result in cachedDirectory, so a flag set
            // later would have no effect.
            s.pathHasMarker = persistent && persistent->Contains(String::New(kPathMarker));
            s.filePath = PathOfVersion(CurrentVersion);
            Ref<String> key = GameSettings::GetText("saveStore"_s, "scramblerKey"_s, String::New(kScramblerKeyDefault));
            // An empty setting counts as a missing one and falls back to the default key. The
            // scrambler is set up before any of the scrambled loads and saves can run.
            s.scrambler->Init(String::IsNullOrEmpty(key) ? String::New(kScramblerKeyDefault) : key);
            LogInDevelopment("SaveStore: starting"_s);
            s.loadedAtStart = Load();
            if (!s.loadedAtStart)
                LogInDevelopment("SaveStore: no save loaded from "_s + s.filePath);
        },
        [&](Ref<System::Exception> error) {
            Debug::LogError("SaveStore: start-up failed: "_s + MessageOf(error));
        });
}

Ref<String> SaveStore::GetPathPartToReplace()
{
    return Statics().pathHasMarker ? Statics().pathPartWithMarker : Statics().pathPartWithoutMarker;
}

// Gives the directory without a trailing slash; fileNamePrefix brings the slash with it. The
// folder is not created here but in WriteFile, when a save needs it.
Ref<String> SaveStore::GetDirectory()
{
    StaticFields& s = Statics();
    const int32_t platform = Application::get_platform();
    if (platform == 11)
    {
        Ref<String> persistent = Application::get_persistentDataPath();
        LogInDevelopment("SaveStore: persistent data path "_s + persistent);
        // Worked out once and then reused. While the platform gives no persistent path the cache
        // stays empty, so a later call tries again.
        if (String::IsNullOrEmpty(s.cachedDirectory) && persistent)
            s.cachedDirectory = persistent->Replace(GetPathPartToReplace(), s.pathReplacement);
        LogInDevelopment("SaveStore: save directory "_s + s.cachedDirectory);
        return s.cachedDirectory;
    }
    if (platform == 8)
    {
        Ref<String> persistent = Application::get_persistentDataPath();
        LogInDevelopment("SaveStore: persistent data path "_s + persistent);
        return persistent;
    }
    Ref<String> data = Application::get_dataPath();
    LogInDevelopment("SaveStore: data path "_s + data + String::New(kOtherPlatformSubPath));
    return data + String::New(kOtherPlatformSubPath);
}

// Joins the directory, "/gamesave", the number and the suffix: version 12 in a release build gives
// "<directory>/gamesave12.sav".
Ref<String> SaveStore::PathOfVersion(int32_t version)
{
    return GetDirectory() + Statics().fileNamePrefix + version + Statics().fileNameSuffix;
}

// Reports the initialiser's own load only; later calls of Load or LoadFile leave the flag as it
// was.
bool SaveStore::GetLoadFlag() { return Statics().loadedAtStart; }

bool SaveStore::Load() { return LoadFile(Statics().filePath, true); }

// With parse false only loadedText is replaced and the table stays as it is. SaveFile with
// buildFromValues false writes that same text out again, so the two together can carry a text from
// one file to another.
bool SaveStore::LoadFile(Ref<String> path, bool parse) { return ReadFile(path, parse, false); }

bool SaveStore::LoadScrambled() { return LoadFileScrambled(Statics().filePath, true); }

bool SaveStore::LoadFileScrambled(Ref<String> path, bool parse) { return ReadFile(path, parse, true); }

// Shared by all the load methods. It reads the whole file, takes the text bytes out of the build's
// layout, decodes them and only then touches the static fields. Each step records its problem in
// failure, and the later steps run only while failure is still null, so one place logs the error.
bool SaveStore::ReadFile(Ref<String> path, bool parse, bool scrambled)
{
    StaticFields& s = Statics();
    // A missing file is an ordinary case, such as the first run, and gives false without an error
    // in the log.
    if (!File::Exists(path))
        return false;
    Ref<Bytes> bytes;
    Ref<String> failure;
    TryCatch<System::Exception>([&] { bytes = File::ReadAllBytes(path); },
                                [&](Ref<System::Exception> error) { failure = MessageOf(error); });
    Ref<Bytes> text;
    if (!failure)
    {
        const int32_t size = bytes->Length();
        if (s.isRelease)
        {
            // N, then N words; words past them are an older, longer save's.
            int32_t count = -1;
            // Builds the little-endian count from unsigned bytes, so the shift by 24 cannot
            // overflow a signed int. A file under four bytes is never indexed here.
            if (size >= kWordSize)
                count = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                             static_cast<uint32_t>(bytes[2]) << 16 |
                                             static_cast<uint32_t>(bytes[3]) << 24);
            if (size < kWordSize)
                failure = "the file is shorter than its length field"_s;
            else if (count < 0 || count > (size - kWordSize) / kWordSize)
                failure = "the length field says "_s + count + " bytes, the file holds "_s + size;
            else
            {
                text = Bytes::New(count);
                for (int32_t i = 0; i < count; ++i)
                    text[i] = bytes[kWordSize + i * kWordSize]; // the word's low byte
            }
        }
        else
        {
            // Held in 64 bits because five 7-bit groups can carry 35 bits, more than an int32
            // takes.
            int64_t count = 0;
            int32_t used = 0;
            bool ended = false;
            while (!ended && used < kMaxLengthBytes && used < size)
            {
                const uint8_t group = bytes[used];
                // The low seven bits are the value and the top bit says that another group
                // follows. The bytes AC 02 give 44 and then 2 << 7 = 256, together 300.
                count |= static_cast<int64_t>(group & 0x7F) << (7 * used);
                ++used;
                ended = (group & 0x80) == 0;
            }
            // Reached as well for an empty file, where the loop does not run and ended is still
            // false.
            if (!ended)
                failure = "the length field is cut off or longer than five bytes"_s;
            else if (count > size - used)
                failure = "the length field says "_s + count + " bytes, the file holds "_s + (size - used);
            else
            {
                // The cast loses nothing: the check before it has limited count to the bytes left
                // in the file, which is itself an int32 size. Bytes after the counted ones are
                // ignored.
                text = Bytes::New(static_cast<int32_t>(count));
                for (int32_t i = 0; i < text->Length(); ++i)
                    text[i] = bytes[used + i];
            }
        }
    }
    Ref<String> decoded;
    if (!failure)
    {
        // Works on the text array in place and has to come before decoding. Development files are
        // not scrambled, so both kinds of load read them alike.
        if (scrambled && s.isRelease)
            s.scrambler->Unscramble(text, text->Length());
        // Decoding replaces bad sequences, so valid UTF-8 is what encodes back
        // to the same bytes.
        Ref<Encoding> utf8 = Encoding::get_Default();
        decoded = utf8->GetString(text);
        if (!SameBytes(utf8->GetBytes(decoded), text))
            failure = "the text is not UTF-8"_s;
    }
    if (failure)
    {
        Debug::LogError("SaveStore: could not load "_s + path + ": "_s + failure);
        return false;
    }
    // From here on the load has succeeded. Setting loadedText only now means that a failed load
    // leaves the previous text in place as well as the table.
    s.loadedText = decoded;
    if (scrambled)
        LogInDevelopment("SaveStore: loaded scrambled text "_s + decoded);
    if (parse)
        ParseText();
    return true;
}

// Splits loadedText into lines and fields and puts each entry into the table. The table is not
// cleared first: a key from the text replaces its old value, and keys that the text lacks keep
// theirs.
void SaveStore::ParseText()
{
    StaticFields& s = Statics();
    if (IsDevelopment())
        Debug::LogWarning("SaveStore: loaded text "_s + s.loadedText);
    // An empty table saves as the empty text: no lines at all.
    if (String::IsNullOrEmpty(s.loadedText))
        return;
    Ref<String::StringArray> lineSeparator = String::StringArray::New({String::New("\x1E\n")});
    Ref<String::StringArray> fieldSeparator = String::StringArray::New({String::New("\x1F\t")});
    Ref<String::StringArray> lines = s.loadedText->Split(lineSeparator, System::StringSplitOptions::None);
    for (int32_t n = 0; n < lines->Length(); ++n)
    {
        // Empty fields have to be kept. An empty text value is stored as key, nothing, "str";
        // without the empty field the line would count two fields and be skipped.
        Ref<String::StringArray> fields = lines[n]->Split(fieldSeparator, System::StringSplitOptions::None);
        if (fields->Length() < 3)
        {
            Debug::LogWarning("SaveStore: skipped line "_s + (n + 1) + " of "_s + fields->Length() +
                              " fields (three expected)"_s);
            continue;
        }
        if (fields->Length() > 3)
            Debug::LogWarning("SaveStore: a line has "_s + fields->Length() + " fields; the first three are used"_s);
        // Unescaping comes after both splits. Done earlier, it could turn escaped characters
        // inside a key or value back into separators and cut the line in the wrong place. The tag
        // is written unescaped and so is read as it stands.
        s.values->set_Item(Unescape(fields[0]), ParseValue(fields[2], Unescape(fields[1])));
    }
}

// Returns the boxed value for the tag, or null after logging an error. ParseText stores the null
// too, so the key exists without a value and BuildText later leaves it out of the text.
Ref<System::Object> SaveStore::ParseValue(Ref<String> tag, Ref<String> text)
{
    bool parsed = true;
    Ref<System::Object> value;
    // Text needs no parsing and cannot fail, so it returns before the shared check of parsed.
    if (tag == "str"_s)
        return text;
    if (tag == "int"_s)
    {
        int32_t number = 0;
        parsed = System::Int32::TryParse(text, number);
        value = BoxValue(number);
    }
    else if (tag == "bool"_s)
    {
        bool flag = false;
        parsed = System::Boolean::TryParse(text, flag);
        value = BoxValue(flag);
    }
    else if (tag == "float"_s)
    {
        float number = 0;
        parsed = System::Single::TryParse(text, number);
        value = BoxValue(number);
    }
    else
    {
        Debug::LogError("SaveStore: unknown value tag "_s + tag);
        return nullptr;
    }
    if (!parsed)
    {
        Debug::LogError("SaveStore: \""_s + text + "\" is no "_s + tag + " value"_s);
        return nullptr;
    }
    return value;
}

// Gives the text that ParseValue can turn back into the same value. It serves both BuildText and
// the GetString methods, so a change of format here alters what callers read as well as what is
// saved.
Ref<String> SaveStore::TextForm(Ref<System::Object> value)
{
    if (!value)
        return nullptr;
    // The exact class of the boxed value decides the format, matching the tag that BuildText
    // chooses by the same comparison.
    const RtClass* klass = value->GetRtClass();
    if (klass == ClassOf<int32_t>())
        return System::Int32::ToString(Unbox<int32_t>(value.Get()));
    if (klass == ClassOf<bool>())
        return System::Boolean::ToString(Unbox<bool>(value.Get()));
    if (klass == ClassOf<float>())
    {
        // "R" writes negative zero as "0"; the sign is part of the value.
        const float number = Unbox<float>(value.Get());
        // Negative zero compares equal to 0, so only the sign bit tells the two apart.
        if (number == 0 && std::signbit(number))
            return "-0"_s;
        return System::Single::ToString(number, "R"_s);
    }
    return value->ToString();
}

// Turns the table into saveText, the reverse of ParseText. The lines follow the table's own
// enumeration order, which the reader does not depend on. An int 5 under "level" becomes "level",
// the field separator, "5", the field separator and "int".
void SaveStore::BuildText()
{
    StaticFields& s = Statics();
    Ref<StringBuilder> text = New<StringBuilder>();
    const Ref<String> lineSeparator = String::New("\x1E\n");
    const Ref<String> fieldSeparator = String::New("\x1F\t");
    bool first = true;
    for (DictionaryEntry entry : *s.values)
    {
        // An entry read without a value (an unknown tag) has nothing to write.
        if (!entry.Value)
            continue;
        const RtClass* klass = entry.Value->GetRtClass();
        Ref<String> tag = klass == ClassOf<int32_t>()  ? "int"_s
                          : klass == ClassOf<bool>()  ? "bool"_s
                          : klass == ClassOf<float>() ? "float"_s
                                                      : "str"_s;
        // The separator goes before every line but the first one written. Since first changes only
        // after the null check, a skipped entry leaves no empty line behind, and no separator ends
        // the text.
        if (!first)
            text->Append(lineSeparator);
        first = false;
        text->Append(Escape(Cast<String>(entry.Key)));
        text->Append(fieldSeparator);
        text->Append(Escape(TextForm(entry.Value)));
        text->Append(fieldSeparator);
        text->Append(tag);
    }
    s.saveText = text->ToString();
    if (IsDevelopment())
        Debug::LogWarning("SaveStore: saving text "_s + s.saveText);
}

// The '_' is no hexadecimal digit, so it ends the \x1E escape in the literal; a letter from A to F
// in its place would be read as part of the number.
Ref<String> SaveStore::Escape(Ref<String> text)
{
    // Each lead character gains a '_' after it: an escaped text then never
    // holds a lead followed by the separators' line feed or tab.
    return text->Replace(String::New("\x1E"), String::New("\x1E_"))
        ->Replace(String::New("\x1F"), String::New("\x1F_"));
}

// Removes one '_' after each lead character. A text that held U+001E '_' itself was stored with
// two underscores and gets exactly one back. The two replacements do not disturb each other, as
// each touches only its own lead character.
Ref<String> SaveStore::Unescape(Ref<String> text)
{
    return text->Replace(String::New("\x1E_"), String::New("\x1E"))
        ->Replace(String::New("\x1F_"), String::New("\x1F"));
}

void SaveStore::Save() { SaveFile(Statics().filePath, true); }

void SaveStore::SaveFile(Ref<String> path, bool buildFromValues) { WriteFile(path, buildFromValues, false); }

void SaveStore::SaveScrambled() { SaveFileScrambled(Statics().filePath, true); }

void SaveStore::SaveFileScrambled(Ref<String> path, bool buildFromValues) { WriteFile(path, buildFromValues, true); }

// Shared by all the save methods: it picks the text, encodes it, builds the complete layout in
// memory and only then opens a file. Errors while writing the file are logged and not passed on,
// and callers get no result to check.
void SaveStore::WriteFile(Ref<String> path, bool buildFromValues, bool scrambled)
{
    StaticFields& s = Statics();
    // Without a change since the start there is nothing to write, and this also holds when the
    // caller names another path or passes buildFromValues false.
    if (!s.dirty)
        return;
    if (String::IsNullOrEmpty(path))
    {
        Debug::LogError("SaveStore: no file to save to"_s);
        return;
    }
    if (buildFromValues)
        BuildText();
    else
        s.saveText = s.loadedText;
    Ref<Bytes> text = Encoding::get_Default()->GetBytes(s.saveText ? s.saveText : Ref<String>(""_s));
    const int32_t count = text->Length();
    Ref<MemoryStream> layout = New<MemoryStream>();
    Ref<BinaryWriter> writer = New<BinaryWriter>(layout.Get());
    if (s.isRelease)
    {
        // Changes the freshly encoded bytes in place, while saveText keeps the readable text. The
        // count written next is the same either way.
        if (scrambled)
            s.scrambler->Scramble(text, count);
        writer->Write(count);
        // The cast selects the four-byte overload of Write; a plain uint8_t would be written as
        // one byte and break the word layout that ReadFile expects.
        for (int32_t i = 0; i < count; ++i)
            writer->Write(static_cast<int32_t>(text[i]));
    }
    else
    {
        uint32_t rest = static_cast<uint32_t>(count);
        // Writes seven bits at a time, low group first, with the top bit set while more follow. A
        // count of 300 gives AC and then 02; a count below 128 takes one byte.
        while (rest >= 0x80)
        {
            writer->Write(static_cast<uint8_t>(rest | 0x80));
            rest >>= 7;
        }
        writer->Write(static_cast<uint8_t>(rest));
        writer->Write(text.Get());
    }
    Ref<Bytes> bytes = layout->ToArray();
    writer->Close();

    // The new file is written whole beside the old one, then takes its name.
    Ref<String> temporary = path + String::New(kTemporarySuffix);
    // Declared outside the guarded block so that the error handler can close it.
    Ref<FileStream> stream;
    TryCatch<System::Exception>(
        [&] {
            Ref<String> folder = System::IO::Path::GetDirectoryName(path);
            if (!String::IsNullOrEmpty(folder) && !Directory::Exists(folder))
                Directory::CreateDirectory(folder);
            stream = New<FileStream>(temporary.Get(), FileMode::Create, FileAccess::Write, FileShare::None);
            stream->Write(bytes.Get(), 0, bytes->Length());
            // Forces the contents to the disk before the rename. Otherwise an interruption could
            // leave the final name on a file whose data was never written.
            stream->Flush(true);
            stream->Close();
            File::Move(temporary, path, true);
        },
        [&](Ref<System::Exception> error) {
            // The file was opened without sharing, so it is closed first to let the temporary be
            // deleted.
            if (stream)
                stream->Close();
            DeleteQuietly(temporary);
            Debug::LogError("SaveStore: could not save "_s + path + " (the previous file is kept): "_s +
                            MessageOf(error));
        });
    // Only frees the text. The dirty flag stays set, so the next save writes again, also after a
    // failure.
    s.saveText = ""_s;
}

// Searches from the newest older version downwards, 11 to 1, and stops at the first file that
// exists. It only notes the number in foundVersion; neither the table nor filePath changes until
// LoadOlderVersion is called.
bool SaveStore::FindOlderVersion()
{
    for (int32_t version = CurrentVersion - 1; version >= 1; --version)
    {
        Ref<String> path = PathOfVersion(version);
        if (File::Exists(path))
        {
            Statics().foundVersion = version;
            Debug::Log("SaveStore: found an older save "_s + path);
            return true;
        }
    }
    return false;
}

// Call this after FindOlderVersion has returned true, since it relies on foundVersion. filePath
// then stays on the older file: call UseCurrentVersion before Save to write the values under the
// current version. The result is the version number and does not tell whether the load worked.
int32_t SaveStore::LoadOlderVersion()
{
    Statics().filePath = PathOfVersion(Statics().foundVersion);
    Load();
    return Statics().foundVersion;
}

// Moves only the path; the values in the table stay, ready to be saved under the new name.
Ref<String> SaveStore::UseCurrentVersion()
{
    Statics().filePath = PathOfVersion(CurrentVersion);
    return Statics().filePath;
}

// The name takes the place of the version number: "A" gives "/gamesaveA" plus the build's suffix.
// Nothing is loaded or saved here.
Ref<String> SaveStore::UseFileName(Ref<String> name)
{
    Statics().filePath = GetDirectory() + Statics().fileNamePrefix + name + Statics().fileNameSuffix;
    return Statics().filePath;
}

// Deletes the file that filePath names at the moment and leaves the table alone. Unlike in
// DeleteAllFiles, an exception from the deletion reaches the caller.
void SaveStore::DeleteFile()
{
    Ref<String> path = Statics().filePath;
    if (File::Exists(path))
        File::Delete(path);
}

void SaveStore::DeleteAllFiles()
{
    Ref<String> folder = GetDirectory();
    if (String::IsNullOrEmpty(folder) || !Directory::Exists(folder))
        return;
    // The wildcard alone would also take another program's "gamesave-notes.txt":
    // only names ending in one of the store's suffixes (or a left-over
    // temporary of one) are the store's.
    Ref<String> pattern = Statics().fileNamePrefix->Substring(1) + "*"_s;
    Ref<Array<String>> paths = Directory::GetFiles(folder, pattern);
    // Both builds' suffixes are listed, so either build removes the files of both, whatever
    // version or name they carry.
    const char* const suffixes[] = {kDebugSuffix, kReleaseSuffix};
    for (int32_t i = 0; i < paths->Length(); ++i)
    {
        Ref<String> path = paths[i];
        bool ours = false;
        for (const char* suffix : suffixes)
            ours = ours || path->EndsWith(String::New(suffix)) ||
                   path->EndsWith(String::New(suffix) + String::New(kTemporarySuffix));
        if (!ours)
            continue;
        Debug::LogWarning(path + " deleted"_s);
        // Each deletion is guarded by itself, so one file that cannot be deleted does not keep the
        // rest from being tried.
        TryCatch<System::Exception>([&] { File::Delete(path); },
                                    [&](Ref<System::Exception> error) {
                                        Debug::LogError("SaveStore: could not delete "_s + path + ": "_s +
                                                        MessageOf(error));
                                    });
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SaveStore, "Assembly-CSharp", "Game", "SaveStore") {}
