/*
 * Holds string entries in memory and mirrors them to one text file. Construction loads the file
 * through ReadText and Parse, then EnsureVersion drops entries of an older version; Save goes the
 * other way through Serialize and WriteText. Both directions build their path from FolderPath, so
 * they meet at the same file as long as folderName and fileName stay unchanged. StoreDownload uses
 * the same dictionary to remember which downloads are already written to that folder.
 */
#include "Game/DataIO/KeyValueFile.h"

#include "Game/Core/DevelopmentLog.h"
#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Web/WWW.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/IO/Directory.h"
#include "Platform/Aotrun/System/IO/File.h"
#include "Platform/Aotrun/System/Int32.h"
#include "Platform/Aotrun/System/Text/Encoding.h"
#include "Platform/Aotrun/System/Text/StringBuilder.h"

namespace Game
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using System::Int32;
using System::String;
using System::IO::Directory;
using System::IO::File;
using System::Text::Encoding;
using System::Text::StringBuilder;

namespace
{
// The path up to (not including) its last "/".
Ref<String> CutAtLastSlash(Ref<String> path) { return path->Substring(0, path->LastIndexOf(u'/')); }
} // namespace

// The dictionary and both names have to be in place before Load, which uses all three. With no
// file, Load leaves version "0", and EnsureVersion(1) finds 0 < 1 and turns it into a bare version
// "1", in memory only.
void KeyValueFile::ctor(Ref<String> folder, Ref<String> file)
{
    versionKey = String::New(kVersionKey);
    fileName = String::New(kDefaultFileName);
    folderName = String::New(kDefaultFolderName);
    entries = New<Entries>();
    folderName = folder;
    fileName = file;
    Load();
    EnsureVersion(1);
}

Ref<String> KeyValueFile::FolderPath()
{
    Ref<String> path;
    switch (Application::get_platform())
    {
    case 11:
        path = Application::get_persistentDataPath() + folderName;
        break;
    case 8:
        // Each cut drops one folder level: /a/b/c becomes /a/b, then /a, and with the folder name
        // x/ the result is /a/Documents/x/. In a path with too few slashes LastIndexOf gives -1,
        // and Substring then raises.
        path = CutAtLastSlash(CutAtLastSlash(Application::get_dataPath())) + String::New(kDeviceMiddle) + folderName;
        break;
    default:
        path = Application::get_dataPath() + String::New(kOtherMiddle) + folderName;
        break;
    }
    LogInDevelopment("KeyValueFile: folder "_s + path);
    return path;
}

void KeyValueFile::Load()
{
    Ref<String> text = ReadText(FolderPath(), fileName);
    // Null means no file. An empty file still goes to Parse, which adds nothing and leaves the
    // missing version to EnsureVersion.
    if (text)
    {
        LogInDevelopment("KeyValueFile: loaded "_s + text);
        Parse(text);
        return;
    }
    LogInDevelopment("KeyValueFile: no file yet"_s);
    if (!entries->ContainsKey(versionKey.Get()))
        entries->Add(versionKey.Get(), "0"_s.Get());
}

void KeyValueFile::Parse(Ref<String> text)
{
    // The line feed after the last entry leaves an empty last piece, which has one part and is
    // skipped. Add does not overwrite, so a key already in the dictionary raises; call Clear
    // before loading again.
    for (Ref<String> line : *text->Split(u'\n'))
    {
        Ref<Array<String>> parts = line->Split(u'|');
        if (parts->Length() == 2)
            entries->Add(parts[0].Get(), parts[1].Get());
    }
}

Ref<String> KeyValueFile::Serialize()
{
    Ref<StringBuilder> text = New<StringBuilder>();
    for (auto [key, value] : *entries)
    {
        text->Append(key);
        text->Append("|"_s);
        text->Append(value);
        text->Append("\n"_s);
    }
    return text->ToString();
}

void KeyValueFile::Save()
{
    Ref<String> text = Serialize();
    LogInDevelopment("KeyValueFile: saving "_s + text);
    WriteText(FolderPath(), fileName, text);
}

void KeyValueFile::Clear() { entries->Clear(); }

bool KeyValueFile::EnsureVersion(int32_t required)
{
    LogInDevelopment("KeyValueFile: checking the version"_s);
    if (!entries->ContainsKey(versionKey.Get()))
    {
        LogInDevelopment("KeyValueFile: no version entry"_s);
        Clear();
        entries->Add(versionKey.Get(), Int32::ToString(required).Get());
        return true;
    }
    const int32_t stored = Int32::Parse(entries->get_Item(versionKey.Get()));
    // A stored version above the required one is kept: stored 3 with required 1 gives false.
    if (IsOlder(stored, required))
    {
        LogInDevelopment("KeyValueFile: older entries dropped"_s);
        // Clear also takes the version entry, so set_Item below inserts it anew.
        Clear();
        entries->set_Item(versionKey.Get(), Int32::ToString(required).Get());
        return true;
    }
    LogInDevelopment("KeyValueFile: version current"_s);
    return false;
}

bool KeyValueFile::IsOlder(int32_t stored, int32_t required)
{
    LogInDevelopment("KeyValueFile: stored version "_s + stored + ", required "_s + required);
    return stored < required;
}

bool KeyValueFile::IsPlainFileName(Ref<String> name)
{
    // The null check comes first because the searches dereference name.
    if (String::IsNullOrEmpty(name.Get()) || name->IndexOf(u'/') >= 0 || name->IndexOf(u'\0') >= 0)
        return false;
    return !(name == "."_s || name == ".."_s);
}

void KeyValueFile::StoreDownload(Ref<KeltoEngine::WWW> request, Ref<String> name)
{
    LogInDevelopment("KeyValueFile: download "_s + name);
    // The name becomes part of a file path: one that could leave the
    // store's folder is refused before anything is marked.
    if (!IsPlainFileName(name))
    {
        Debug::LogError(String::New(kRefusedNameText) + "\""_s + name + "\""_s);
        return;
    }
    // "0" stands for a known but unwritten download and gives the lookup below a key to find; a
    // missing key would raise KeyNotFoundException.
    if (!entries->ContainsKey(name.Get()))
        entries->Add(name.Get(), "0"_s.Get());
    if (entries->get_Item(name.Get()) == String::New(kDownloadedMarker))
        return;
    Ref<String> folder = FolderPath();
    LogInDevelopment("KeyValueFile: writing "_s + folder + name);
    if (!Directory::Exists(folder.Get()))
        Directory::CreateDirectory(folder.Get());
    // The marker is set only after the bytes are written: if the write raises, the entry is not
    // marked and a later call tries again. Save then writes the whole dictionary, including other
    // changes not yet saved.
    File::WriteAllBytes((folder + name).Get(), request->get_bytes().Get());
    entries->set_Item(name.Get(), String::New(kDownloadedMarker).Get());
    Save();
}

void KeyValueFile::WriteText(Ref<String> folder, Ref<String> name, Ref<String> text)
{
    if (!Directory::Exists(folder.Get()))
        Directory::CreateDirectory(folder.Get());
    File::WriteAllBytes((folder + name).Get(), Encoding::get_UTF8()->GetBytes(text.Get()).Get());
}

Ref<String> KeyValueFile::ReadText(Ref<String> folder, Ref<String> name)
{
    Ref<String> path = folder + name;
    if (!File::Exists(path.Get()))
        return nullptr;
    Ref<Array<uint8_t>> bytes = File::ReadAllBytes(path.Get());
    Ref<String> text = Encoding::get_UTF8()->GetString(bytes.Get());
    LogInDevelopment("KeyValueFile: read "_s + text);
    return text;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::KeyValueFile, "Assembly-CSharp", "Game", "KeyValueFile") {}
