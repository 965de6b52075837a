// libFuzzer target for the read transfers of materials (with their saved
// properties), script mappers and shaders, and what uses what they read: a
// material's property sheet and pass, the mapper's name lookups, a shader's
// parse. The first input byte picks the class; the rest is the object's
// stream. Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address).
//
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus and exits.

#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderClasses.h"

#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

// The pass takes its alpha-test reference and color from properties, so a material using this
// shader has values to look up by name.
constexpr const char* kSeedShader = R"(Shader "Seed" {
  Properties { _Color ("C", Color) = (1, 0.5, 0.25, 1) _Cut ("Cut", Range (0, 1)) = 0.5 _MainTex ("T", 2D) = "white" { } }
  SubShader { Pass { AlphaTest Greater [_Cut] Color [_Color] } }
})";

// One object of each class serves every input (see Texture2DFuzzer.cpp).
Kelto::Material* s_Material = nullptr;
ScriptMapper* s_Mapper = nullptr;
Shader* s_Shader = nullptr;

// The cast is unchecked: T's class ID must be registered to T. The reset gives the fields defined
// values before the first read or write.
template<class T>
T* Produce()
{
    T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kRegisterNow));
    object->ResetToDefaults();
    return object;
}

// The kind byte goes in front of the stream and must match the switch in LLVMFuzzerTestOneInput,
// which strips it again: 0 material, 1 mapper, 2 shader.
void WriteSeed(const std::string& path, uint8_t kind, Object& object)
{
    std::vector<uint8_t> bytes = WriteInMemoryForm(object);
    bytes.insert(bytes.begin(), kind);
    WriteBytesToFile(bytes.data(), bytes.size(), path);
}

// Changes the shared objects directly, which is fine only because the process exits right after.
void WriteSeeds(const std::string& folder)
{
    s_Shader->SetScript(kSeedShader);
    // The shader lists itself, which gives the seed a filled dependency list without a second
    // shader.
    s_Shader->GetDependencies().push_back(PPtr<Shader>(s_Shader));
    s_Material->SetShader(s_Shader);
    s_Material->SetShaderKeywords({"KEY_A", "SHADOWS_SOFT"});
    // The name matches the first lookup made on each mapper that reads successfully.
    s_Mapper->AddShader(PPtr<Shader>(s_Shader), "Seed");
    WriteSeed(folder + "/material", 0, *s_Material);
    WriteSeed(folder + "/mapper", 1, *s_Mapper);
    WriteSeed(folder + "/shader", 2, *s_Shader);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterTextureClasses();
    RegisterShaderClasses();
    RegisterAllClasses();
    RunClassInitHooks();
    InitGraphicsCaps();
    // Material passes and awakes run against this null device, so no real graphics API is needed.
    // It is in place before the objects are produced.
    SetGfxDevice(new RecordingNullGfxDevice());
    InstallTextureShaderServices();
    InstallShaderAssetServices();
    // Created before the seed branch, because WriteSeeds fills these same objects.
    s_Material = Produce<Kelto::Material>();
    s_Mapper = Produce<ScriptMapper>();
    s_Shader = Produce<Shader>();
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SetConsoleOutputHook(&QuietConsole);
    // The seed path sets this text itself; here it gives the shared shader a valid script before
    // the first input.
    s_Shader->SetScript(kSeedShader);
    return 0;
}

// The objects live on between inputs, so what one input leaves behind can affect the next. A
// failure may need the inputs before it to show again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    // Every byte value selects a class: 5 gives 5 % 3 = 2, the shader, and 255 gives 0, the
    // material.
    switch (data[0] % 3)
    {
    case 0:
        // After a failed read the object is neither awakened nor written; a later input of the
        // same kind reads over it.
        if (ReadInMemoryForm(*s_Material, bytes))
        {
            s_Material->AwakeAfterLoad(kAwakeLoadedOnDemand);
            s_Material->SetPass(0);
            // The written bytes are dropped. The write is there to walk the fields just read while
            // the sanitizer watches.
            WriteInMemoryForm(*s_Material);
        }
        break;
    case 1:
        if (ReadInMemoryForm(*s_Mapper, bytes))
        {
            // The first name is the one stored in the mapper seed, the second is not in it, so
            // that seed covers both a hit and a miss.
            s_Mapper->FindShader("Seed");
            s_Mapper->FindShader(" Glossy");
            WriteInMemoryForm(*s_Mapper);
        }
        break;
    default:
        if (ReadInMemoryForm(*s_Shader, bytes))
        {
            s_Shader->AwakeAfterLoad(kAwakeLoadedOnDemand);
            WriteInMemoryForm(*s_Shader);
        }
        break;
    }
    return 0;
}
