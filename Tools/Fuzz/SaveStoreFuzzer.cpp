// libFuzzer target for the game's save file (kelto_fuzz_save_store). Input:
// one byte of options (bit 0 development layout, bit 1 scrambled), then the
// file's bytes, read as the current save by a fresh start of the store.
// Checks: no crash or overrun; a start-up never raises; a file that loads
// saves again, and that save loads back with the same entries; a file that
// does not load leaves the table empty.
// Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).

#include "Game/Core/GameSettings.h"
#include "Game/DataIO/SaveStore.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
using Aotrun::Ref;
using Game::SaveStore;

bool s_Development = false;
std::string s_Home;

bool IsDebugBuild() { return s_Development; }
int32_t PlatformCode() { return 8; }
System::String* Home() { return System::String::New(s_Home).Get(); }
void DropLog(int32_t, System::String*, System::Object*) {}
System::Object* NoResource(System::String*, System::Object*) { return nullptr; }

void Start()
{
    Game::GameSettings::cctor();
    SaveStore::cctor();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!aotrun_is_initialized())
    {
        char folder[] = "/tmp/kelto-fuzz-save-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        s_Home = folder;
        Aotrun::AddInternalCall("KeltoEngine.Debug::get_isDebugBuild()", &IsDebugBuild);
        Aotrun::AddInternalCall("KeltoEngine.Debug::Internal_Log(System.Int32,System.String,KeltoEngine.Object)",
                                &DropLog);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_platform()", &PlatformCode);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_persistentDataPath()", &Home);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_dataPath()", &Home);
        Aotrun::AddInternalCall("KeltoEngine.Resources::Load(System.String,System.Type)", &NoResource);
        aotrun_init("Kelto Save Store Fuzzer");
    }
    if (size == 0)
        return 0;
    s_Development = (data[0] & 1) != 0;
    const bool scrambled = (data[0] & 2) != 0;
    const std::string path = s_Home + (s_Development ? "/gamesave12.debug.sav" : "/gamesave12.sav");
    WriteFile(path, data + 1, size - 1);

    Start(); // reads the file; raises nothing
    bool loaded = SaveStore::GetLoadFlag();
    if (scrambled)
    {
        SaveStore::Clear();
        loaded = SaveStore::LoadScrambled();
    }
    const int32_t entries = SaveStore::Statics().values->get_Count();
    if (!loaded && entries != 0)
        std::abort();
    if (!loaded)
        return 0;

    // What loaded saves, and the save loads back whole (entries without a
    // value are not written).
    int32_t withValue = 0;
    for (System::Collections::DictionaryEntry entry : *SaveStore::Statics().values)
        withValue += entry.Value ? 1 : 0;
    SaveStore::Statics().dirty = true;
    if (scrambled)
        SaveStore::SaveScrambled();
    else
        SaveStore::Save();
    Start();
    if (scrambled)
    {
        SaveStore::Clear();
        if (!SaveStore::LoadScrambled())
            std::abort();
    }
    else if (!SaveStore::GetLoadFlag())
        std::abort();
    if (SaveStore::Statics().values->get_Count() != withValue)
        std::abort();
    return 0;
}
