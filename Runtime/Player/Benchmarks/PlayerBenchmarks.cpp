// The player runtime's hot paths:
// - UnloadUnusedAssets over a scene of 100k objects (10k scene objects with a
//   transform and a renderer, 25k materials, 45k textures; 40% of the assets
//   unused and made again between passes, outside the timing). There is no
//   library to compare with; milliseconds per pass are printed, in three ID
//   layouts: assets loaded from files (positive IDs), made at run time
//   (negative IDs), and a third of them under ID 64000 (the direct table).
// - UTF-8 <-> UTF-16 conversion against ICU (u_strFromUTF8 / u_strToUTF8, the
//   converters a C++ program picks), on the same well-formed texts and
//   buffers. Medians of interleaved repetitions; ratios ours / ICU (below 1:
//   ours is faster) in the results table.
#include "Runtime/Managers/UnicodeConversion.h"
#include "Runtime/Player/UnloadUnusedAssets.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// ---- the scene ----

// A leaf asset (class 28): marked, never traversed.
class BenchTexture : public NamedObject
{
    // GenericSlowGarbageCollector::IsLeafClass goes by class ID, not by C++ type, so borrowing the
    // engine's Texture2D ID is what keeps these off the mark stack.
    KELTO_DECLARE_OBJECT_WITH_ID(BenchTexture, NamedObject, ClassID::Texture2D, false)
    BenchTexture(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// Followed through its transfer.
class BenchMaterial : public NamedObject
{
    // Material is not among the collector's leaf classes, so a marked instance is pushed and its
    // Transfer run to find the textures.
    KELTO_DECLARE_OBJECT_WITH_ID(BenchMaterial, NamedObject, ClassID::Material, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    BenchMaterial(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Textures, "m_Textures");
    }
    // Holds two references once Scene::MakeMissingAssets has filled it; they may name the same
    // texture.
    std::vector<PPtr<Object>> m_Textures;
};

// A component that is not persistent is a root in GenericSlowGarbageCollector::ChooseRoots, so
// marking of the scene's assets starts at these and goes renderer, material, texture.
class BenchRenderer : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(BenchRenderer, Component, ClassID::MeshRenderer, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    BenchRenderer(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Materials, "m_Materials");
    }
    // Scene puts exactly one material here.
    std::vector<PPtr<Object>> m_Materials;
};
} // namespace

KELTO_IMPLEMENT_OBJECT(BenchTexture)
KELTO_IMPLEMENT_OBJECT(BenchMaterial)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(BenchMaterial)
KELTO_IMPLEMENT_OBJECT(BenchRenderer)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(BenchRenderer)

namespace
{
// Each scene object counts three times (game object, transform, renderer): 3 * 10000 + 25000 +
// 45000 = 100000 objects.
constexpr int kSceneObjects = 10000;
constexpr int kMaterials = 25000;
constexpr int kTextures = 45000;
// Materials from this index up, 10000 of them, are never given to a renderer. Below it the draw is
// random, so one material can be picked several times or not at all.
constexpr int kUsedMaterials = 15000; // renderers use these; each uses two of the first 27000 textures
// Textures from this index up are referenced only by materials no renderer uses, so they lie
// outside what the scene reaches.
constexpr int kUsedTextures = 27000;

// The values travel as the benchmark argument and index layoutNames in BM_UnloadUnusedAssets, so
// the order here and there must agree.
enum class IDLayout
{
    // Assets are numbered textures first, then materials, so the IDs run from 2 to 2 * 70000 =
    // 140000.
    FromFiles,   // positive IDs 2, 4, ... (above 64000: the hash map)
    RuntimeMade, // negative IDs
    // The last fixed ID is 2 * 31999 = 63998. With 45000 textures numbered first, all the fixed
    // IDs belong to textures.
    Mixed,       // the first 31999 assets under 64000, the rest at run time
};

// The pass's own timing line of the last pass, kept per variant.
std::string s_LastTimingLine;
// Keyed by layout name and sorted by it, so main prints FromFiles, Mixed, RuntimeMade. Later
// repetitions overwrite earlier ones.
std::map<std::string, std::string>& TimingLines()
{
    static std::map<std::string, std::string> s_Lines;
    return s_Lines;
}

// Console hook for the timed loop: it prints nothing itself and formats only the summary line,
// which keeps terminal output out of the measurement. The test looks at the format string, before
// any argument is filled in.
int QuietConsole(int, const char* format, va_list args)
{
    if (std::strncmp(format, "Total:", 6) == 0)
    {
        // vsnprintf cuts a longer line at 511 characters and still terminates it.
        char line[512];
        std::vsnprintf(line, sizeof(line), format, args);
        s_LastTimingLine = line;
    }
    return 0;
}

// Brings up the object system without the rest of the player. The order matters: memory before
// anything that allocates, class registration before the class hooks, and the message tables
// before those hooks too, since an initialiser like FrameLogger::InitializeClass skips its
// handlers when there is no table.
void StartEngine()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    InitializeMainThreadMemory();
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    // Registering the three types under engine class IDs is what lets Make and AddComponent create
    // them by ID.
    RegisterClassCallbacks(BenchTexture::kClassID, &BenchTexture::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(BenchMaterial::kClassID, &BenchMaterial::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(BenchRenderer::kClassID, &BenchRenderer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    RunClassInitHooks();
    RunClassPostInitHooks();
    BuildMessageHandlers();
}

// Owns the references, not the objects: PPtr stores an instance ID, so an entry may outlive its
// asset, and MakeMissingAssets recognises that by a failed lookup.
class Scene
{
public:
    explicit Scene(IDLayout layout) : m_Layout(layout)
    {
        // The new entries are null, which MakeMissingAssets treats as missing, so its first call
        // builds every asset. That has to happen before the renderers pick their materials.
        m_Materials.resize(kMaterials);
        m_Textures.resize(kTextures);
        MakeMissingAssets();
        // A fixed seed gives each repetition and each layout the same choice of materials.
        std::mt19937 random(42);
        for (int i = 0; i < kSceneObjects; ++i)
        {
            Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName("Prop");
            auto* renderer =
                static_cast<BenchRenderer*>(Kelto::AddComponent(*gameObject, BenchRenderer::kClassID, nullptr));
            renderer->m_Materials.push_back(m_Materials[random() % kUsedMaterials]);
        }
    }

    // Assets the last pass unloaded come back (a file would load them again).
    void MakeMissingAssets()
    {
        // Reseeded on every call, so material i draws the same texture indices each time and the
        // reference graph does not drift between passes.
        std::mt19937 random(7);
        // Textures come first because the materials copy their references from m_Textures, and a
        // texture made again at run time may have a new ID.
        for (int i = 0; i < kTextures; ++i)
        {
            if (!m_Textures[i].IsNull() && Object::FindByInstanceID(m_Textures[i].GetInstanceID()))
                continue;
            m_Textures[i] = PPtr<Object>(Make(BenchTexture::kClassID, i));
        }
        for (int i = 0; i < kMaterials; ++i)
        {
            // Both draws come before the survival check on purpose. Skipping them for surviving
            // materials would shift the random sequence and give the remade ones other textures.
            const PPtr<Object> first = m_Textures[random() % kUsedTextures];
            // An unused material takes its second texture from the unused range: i = 15000 gives
            // 27000 + 15000 = 42000, and i = 18000 wraps to 27000.
            const PPtr<Object> second = m_Textures[i < kUsedMaterials ? random() % kUsedTextures : kUsedTextures + i % (kTextures - kUsedTextures)];
            if (!m_Materials[i].IsNull() && Object::FindByInstanceID(m_Materials[i].GetInstanceID()))
                continue;
            auto* material = static_cast<BenchMaterial*>(Make(BenchMaterial::kClassID, kTextures + i));
            material->m_Textures = {first, second};
            m_Materials[i] = PPtr<Object>(material);
        }
    }

private:
    // index is the asset's place in the whole numbering, 0 to 69999, and decides its ID: index 0
    // gets 2, index 45000 (the first material) gets 90002 in the FromFiles layout.
    Object* Make(int32_t classID, int index)
    {
        // Zero leaves the choice of ID to Produce.
        int32_t instanceID = 0;
        if (m_Layout == IDLayout::FromFiles || (m_Layout == IDLayout::Mixed && index < 31999))
            instanceID = 2 * (index + 1);
        Object* object = Object::Produce(classID, instanceID, kMemBaseObject, kRegisterNow);
        // Persistence follows the ID, as for assets from files. The collector keeps a persistent
        // object only if it is referenced, an asset bundle or flagged as not saved.
        object->SetIsPersistent(instanceID > 0);
        return object;
    }

    IDLayout m_Layout;
    std::vector<PPtr<Object>> m_Materials;
    std::vector<PPtr<Object>> m_Textures;
};

// Empties the instance ID map of all objects, not only those the scene made. The IDs are copied
// out first because destroying objects changes the map being walked.
void DestroyEverything()
{
    std::vector<int32_t> ids;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { ids.push_back(instanceID); });
    for (int32_t instanceID : ids)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
}

// The library calls this several times, to settle the iteration count and for each repetition, so
// every call builds its own scene and clears it again.
void BM_UnloadUnusedAssets(benchmark::State& state)
{
    Scene scene(static_cast<IDLayout>(state.range(0)));
    // Taken before the first pass, while all assets still exist.
    const size_t objects = GetInstanceIDMap()->Size();
    SetConsoleOutputHook(&QuietConsole);
    for (auto _ : state)
    {
        UnloadUnusedAssets(false);
        // Rebuilding is left out of the time, yet has to happen in every iteration: without it the
        // second pass would find nothing to unload.
        state.PauseTiming();
        scene.MakeMissingAssets();
        state.ResumeTiming();
    }
    SetConsoleOutputHook(nullptr);
    const char* const layoutNames[] = {"FromFiles", "RuntimeMade", "Mixed"};
    TimingLines()[layoutNames[state.range(0)]] = s_LastTimingLine;
    state.counters["objects"] = static_cast<double>(objects);
    // Scene's vectors release only references, so without this the next run would start with these
    // objects still in the map.
    DestroyEverything();
}
// The argument is appended to the name, giving the /0, /1 and /2 rows that the closing note in
// main explains.
BENCHMARK(BM_UnloadUnusedAssets)
    ->Name("UnloadUnusedAssets/100k/FromFiles")
    ->Arg(static_cast<int>(IDLayout::FromFiles))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UnloadUnusedAssets)
    ->Name("UnloadUnusedAssets/100k/RuntimeMade")
    ->Arg(static_cast<int>(IDLayout::RuntimeMade))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UnloadUnusedAssets)
    ->Name("UnloadUnusedAssets/100k/Mixed")
    ->Arg(static_cast<int>(IDLayout::Mixed))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// ---- text ----

struct Corpus
{
    // Part of the benchmark name, which main rebuilds to pair the rows.
    const char* name;
    // Both ends are included. A range is picked first and then a code point in it, so in "mixed"
    // the 64 Cyrillic letters weigh as much as the whole CJK block.
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // code point ranges, picked evenly
    // A share of characters, not of bytes: "emoji" with 20 averages 0.2 * 1 + 0.8 * 4 = 3.4 UTF-8
    // bytes per character.
    int asciiPercent;
};

// A corpus's position is its benchmark argument and its index in Utf8Texts and Utf16Texts. Ranges
// must avoid the surrogates (0xD800 to 0xDFFF), since the encoder below does not check.
const Corpus kCorpora[] = {
    {"ascii", {}, 100},
    {"latin", {{0x00C0, 0x00FF}}, 85},
    {"cyrillic", {{0x0410, 0x044F}}, 15},
    {"cjk", {{0x4E00, 0x9FFF}}, 5},
    {"emoji", {{0x1F600, 0x1F64F}}, 20},
    {"mixed", {{0x00C0, 0x00FF}, {0x0410, 0x044F}, {0x4E00, 0x9FFF}, {0x1F600, 0x1F64F}}, 50},
};
// A minimum: the last character may carry a text up to 3 bytes past it.
constexpr size_t kTextBytes = 64 * 1024;

std::string MakeUtf8(const Corpus& corpus)
{
    std::mt19937 random(99);
    std::string text;
    while (text.size() < kTextBytes)
    {
        uint32_t codePoint;
        // The empty test also protects the modulo by ranges.size() below. One ASCII character in
        // six is a space, the others are lowercase letters.
        if (static_cast<int>(random() % 100) < corpus.asciiPercent || corpus.ranges.empty())
            codePoint = random() % 6 == 0 ? ' ' : 'a' + random() % 26;
        else
        {
            const auto& range = corpus.ranges[random() % corpus.ranges.size()];
            // The + 1 makes the end reachable: 0x00C0 to 0x00FF gives 64 values.
            codePoint = range.first + random() % (range.second - range.first + 1);
        }
        // ICU's unchecked encoder: the texts do not depend on our converter.
        uint8_t bytes[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, codePoint);
        text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }
    return text;
}
} // namespace

namespace
{
// Filled once by MakeTexts before any benchmark runs. The benchmarks hold references into it, so
// nothing may be added while they run.
std::vector<std::string>& Utf8Texts()
{
    static std::vector<std::string> s_Texts;
    return s_Texts;
}

std::vector<std::u16string>& Utf16Texts()
{
    static std::vector<std::u16string> s_Texts;
    return s_Texts;
}

// Pushes one entry to both lists per corpus, keeping their indices equal to those of kCorpora.
void MakeTexts()
{
    for (const Corpus& corpus : kCorpora)
    {
        Utf8Texts().push_back(MakeUtf8(corpus));
        const std::string& utf8 = Utf8Texts().back();
        // One UTF-16 unit per UTF-8 byte is always enough: sequences of 1 to 3 bytes become one
        // unit, and 4 bytes become two.
        std::u16string utf16(utf8.size(), u'\0');
        int32_t length = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &length, utf8.data(),
                      static_cast<int32_t>(utf8.size()), &error);
        if (U_FAILURE(error))
            std::fprintf(stderr, "corpus %s: %s\n", corpus.name, u_errorName(error));
        utf16.resize(static_cast<size_t>(length));
        Utf16Texts().push_back(std::move(utf16));
    }
}

void BM_Utf8To16Ours(benchmark::State& state)
{
    const std::string& text = Utf8Texts()[static_cast<size_t>(state.range(0))];
    // Allocated outside the loop so that only the conversion is timed.
    std::vector<uint16_t> out(text.size());
    for (auto _ : state)
    {
        int count = 0;
        if (!ConvertUTF8toUTF16(text.data(), static_cast<int>(text.size()), out.data(), count))
            state.SkipWithError("conversion failed");
        // These two calls keep the compiler from treating the result and the written buffer as
        // unused.
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Utf8To16Icu(benchmark::State& state)
{
    const std::string& text = Utf8Texts()[static_cast<size_t>(state.range(0))];
    std::vector<UChar> out(text.size());
    for (auto _ : state)
    {
        int32_t count = 0;
        // Reset for every pass, because ICU functions return at once when handed an error code
        // that already signals failure.
        UErrorCode error = U_ZERO_ERROR;
        u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &count, text.data(), static_cast<int32_t>(text.size()),
                      &error);
        // An ASCII text fills the buffer exactly, leaving no room for a terminator. ICU reports
        // that as a warning, which U_FAILURE does not count.
        if (U_FAILURE(error))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Utf16To8Ours(benchmark::State& state)
{
    const std::u16string& text = Utf16Texts()[static_cast<size_t>(state.range(0))];
    // More than the worst case: a single unit needs at most 3 bytes, and a surrogate pair 4 bytes
    // for its two units.
    std::vector<char> out(text.size() * 4);
    for (auto _ : state)
    {
        int count = 0;
        if (!ConvertUTF16toUTF8(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), out.data(),
                                count))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    // Throughput counts input bytes, here two per UTF-16 unit.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

void BM_Utf16To8Icu(benchmark::State& state)
{
    const std::u16string& text = Utf16Texts()[static_cast<size_t>(state.range(0))];
    std::vector<char> out(text.size() * 4);
    for (auto _ : state)
    {
        int32_t count = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &count, text.data(), static_cast<int32_t>(text.size()),
                    &error);
        if (U_FAILURE(error))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

// Registers both sides of each pair one after the other under names like "Utf8To16/latin/ours".
void RegisterTextBenchmarks()
{
    const struct
    {
        const char* direction;
        void (*ours)(benchmark::State&);
        void (*icu)(benchmark::State&);
    } directions[] = {{"Utf8To16", &BM_Utf8To16Ours, &BM_Utf8To16Icu}, {"Utf16To8", &BM_Utf16To8Ours, &BM_Utf16To8Icu}};
    for (const auto& direction : directions)
    {
        for (size_t i = 0; i < std::size(kCorpora); ++i)
        {
            for (int side = 0; side < 2; ++side)
            {
                const std::string name =
                    std::string(direction.direction) + "/" + kCorpora[i].name + (side == 0 ? "/ours" : "/icu");
                // Arg adds the corpus index to the name, so the example above is reported as
                // "Utf8To16/latin/ours/1".
                benchmark::RegisterBenchmark(name.c_str(), side == 0 ? direction.ours : direction.icu)
                    ->Arg(static_cast<int>(i))
                    ->Repetitions(9)
                    ->ReportAggregatesOnly(true);
            }
        }
    }
}

} // namespace

// The engine must be up and the texts made before RunBenchmarks, since the benchmark functions use
// both without checking.
int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_player",
                           "UnloadUnusedAssets over a 100k-object scene, and UTF-8 <-> UTF-16 conversion against ICU");
    if (!report.Initialize(&argc, argv))
        return 1;
    StartEngine();
    MakeTexts();
    RegisterTextBenchmarks();
    for (const char* direction : {"Utf8To16", "Utf16To8"})
    {
        for (size_t i = 0; i < std::size(kCorpora); ++i)
        {
            // These strings must match the names built in RegisterTextBenchmarks, including the
            // argument suffix.
            const std::string base = std::string(direction) + "/" + kCorpora[i].name;
            const std::string arg = "/" + std::to_string(i);
            report.AddComparison(base + " (64 KiB)", base + "/ours" + arg, base + "/icu" + arg);
        }
    }
    report.RunBenchmarks();
    // UnloadUnusedAssets has no peer: its medians are in the table; the
    // phases of each layout's last pass, as the pass reports them, follow.
    for (const auto& [name, line] : TimingLines())
    {
        std::string text = name + ": " + line;
        // The captured line can carry its own line break, which would split the note.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        report.AddNote(text);
    }
    report.AddNote("UnloadUnusedAssets rows (/0 files, /1 run-time made, /2 mixed IDs) time one pass over " +
                   std::to_string(kSceneObjects * 3 + kMaterials + kTextures) +
                   " objects; the UTF rows convert the same well-formed 64 KiB texts into the same buffers as "
                   "ICU's u_strFromUTF8 / u_strToUTF8.");
    return report.Finish();
}
