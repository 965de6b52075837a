#pragma once
// Game.ObjectValueFile: saves the values of the scripts on its game object
// to a small text file and loads them back, on request (saveRequested,
// loadRequested, acted on in the next frame: a save first, then a load).
// It knows no values itself: a save sends "SaveObjectValues" with an empty
// table to the object's scripts and writes the text they store under that
// key; a load parses the file as comma-separated numbers (empty pieces
// dropped, invariant culture, as the writers write them) and sends
// "LoadObjectValues" with the float array. No receiver is required.
//
// The file is <dataPath><FolderText><level><Separator><ancestors><fileName>,
// the ancestors being the names from the parent up to the last one below
// the top-level object, outermost first, each followed by Separator. Path
// separators and ".." in names are replaced, so the file stays in the
// folder. The first save or load fixes the file used from then on.
// A save with no stored text writes nothing; a missing file logs and sends
// nothing; a file over maxReadBytes, a piece that is no number and file
// system errors raise, after the request flag was cleared.
// Thread: main thread only.

#include "Game/SceneUtilities/Behaviours/ValueFileIO.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class ObjectValueFile : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ObjectValueFile, KeltoEngine::ScriptBehaviour)

    // Made on the first save or load.
    KELTO_FIELD(public, Ref<ValueFileIO>, fileIO);
    KELTO_FIELD(public, bool, saveRequested);
    KELTO_FIELD(public, bool, loadRequested);
    // Last part of the file name; the object's name and FileSuffix when
    // left empty.
    KELTO_FIELD(public, Ref<System::String>, fileName);
    // Rebuilt (and logged) before each save and load.
    KELTO_FIELD(public, Ref<System::String>, filePath);
    // The text last saved or loaded.
    KELTO_FIELD(public, Ref<System::String>, dataText);
    // The largest file a load takes (1 MiB).
    KELTO_FIELD(public, int32_t, maxReadBytes);

    static constexpr const char* SaveMessage = "SaveObjectValues";
    static constexpr const char* LoadMessage = "LoadObjectValues";
    static constexpr const char* FolderText = "/ObjectValues/";
    static constexpr const char* Separator = "_";
    static constexpr const char* FileSuffix = "_values.txt";
    static constexpr int32_t DefaultMaxReadBytes = 1 << 20;

    void ctor();

    KELTO_METHOD(public, void, BuildPath, (Ref<System::String> name));
    KELTO_METHOD(public, void, SetDataText, (Ref<System::String> text));

private:
    void Start();
    void Update();
    void Save();
    void Load();
    void Prepare();
    // name with path separators and ".." replaced.
    static Ref<System::String> SafeName(Ref<System::String> name);
};
} // namespace Game
