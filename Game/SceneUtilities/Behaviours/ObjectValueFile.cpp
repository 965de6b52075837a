/*
 * Turns two request flags into file traffic for the object's scripts: Update calls Save or Load,
 * both go through Prepare for the path and the file object, and SendMessage carries the values to
 * or from the scripts. The scripts answer a save through the table passed along, which is read
 * right after the message.
 */
#include "Game/SceneUtilities/Behaviours/ObjectValueFile.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Single.h"

namespace Game
{
using KeltoEngine::Transform;
using System::String;

void ObjectValueFile::ctor()
{
    fileName = String::Empty();
    filePath = String::Empty();
    dataText = String::Empty();
    maxReadBytes = DefaultMaxReadBytes;
}

void ObjectValueFile::Start()
{
    // Runs once, so the default is the name the object has at its start; a later rename of the
    // object does not change fileName.
    if (fileName == String::Empty())
        fileName = get_transform()->get_name() + String::New(FileSuffix);
}

void ObjectValueFile::Update()
{
    if (saveRequested)
    {
        saveRequested = false;
        Save();
    }
    if (loadRequested)
    {
        loadRequested = false;
        Load();
    }
}

Ref<String> ObjectValueFile::SafeName(Ref<String> name)
{
    // The separators go first, then each pair of dots: "a/../b" becomes "a_.._b" and then
    // "a____b". A single dot stays, so a file extension survives.
    return name->Replace(u'/', u'_')->Replace(u'\\', u'_')->Replace(".."_s.Get(), "__"_s.Get());
}

void ObjectValueFile::BuildPath(Ref<String> name)
{
    const Ref<String> separator = String::New(Separator);
    Ref<String> ancestors = String::Empty();
    Ref<Transform> node = get_transform()->get_parent();
    // An object without a parent has no ancestor part, as one below a
    // top-level object.
    while (node && node->get_parent())
    {
        // Each name goes in front because the walk runs upwards: with top-level A, its child B,
        // and C below B as this object's parent, C gives "C_", B makes it "B_C_", and A, having no
        // parent, ends the loop.
        ancestors = SafeName(node->get_name()) + separator + ancestors;
        node = node->get_parent();
    }
    Ref<String> folder = KeltoEngine::Application::get_dataPath() + String::New(FolderText);
    ValueFileIO::EnsureDirectory(folder);
    filePath = folder + SafeName(KeltoEngine::Application::get_loadedLevelName()) + separator + ancestors +
               SafeName(name);
    KeltoEngine::Debug::Log(filePath);
}

void ObjectValueFile::SetDataText(Ref<String> text) { dataText = text; }

void ObjectValueFile::Prepare()
{
    BuildPath(fileName);
    if (!fileIO)
        fileIO = New<ValueFileIO>(filePath);
}

void ObjectValueFile::Save()
{
    const Ref<String> key = String::New(SaveMessage);
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    SendMessage(key, table, KeltoEngine::SendMessageOptions::DontRequireReceiver);
    Ref<System::Object> stored = table->get_Item(key.Get());
    Prepare();
    if (!stored)
        return; // no script had values to store: the file keeps what it held
    dataText = stored->ToString();
    fileIO->Write(ValueFileIO::ToBytes(dataText));
}

void ObjectValueFile::Load()
{
    Prepare();
    Ref<Array<uint8_t>> bytes = fileIO->Read(maxReadBytes);
    if (!bytes)
        return;
    dataText = ValueFileIO::ToText(bytes);
    Ref<Array<String>> pieces = dataText->Split(u',');
    // Counted first because the array's length is fixed at creation: "1,2.5,," splits into four
    // pieces, two of them empty, so two floats are sent.
    int32_t count = 0;
    for (int32_t i = 0; i < pieces->get_Length(); ++i)
        if (pieces[i]->get_Length() > 0)
            ++count;
    Ref<Array<float>> numbers = Array<float>::New(count);
    int32_t next = 0;
    for (int32_t i = 0; i < pieces->get_Length(); ++i)
        if (pieces[i]->get_Length() > 0)
            numbers[next++] = System::Single::Parse(pieces[i]);
    SendMessage(String::New(LoadMessage), numbers, KeltoEngine::SendMessageOptions::DontRequireReceiver);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ObjectValueFile, "Assembly-CSharp", "Game", "ObjectValueFile") {}
