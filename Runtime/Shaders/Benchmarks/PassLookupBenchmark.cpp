// What applying a pass reads per draw: the warm variant choice of a program
// (the keyword-mask cache, sparsehash dense_hash_map) plus eight property
// look-ups (four floats and four vectors, each in the material's sheet and
// then the global sheet: sorted flat maps), against the same work done with
// the map a user would pick instead, absl::flat_hash_map on its own
// allocator, for both the variant cache and the sheets. Same materials, same
// names, same keyword masks, same results (checked), same build flags.
// Reports the median time of a run of draws on each side and the ratio
// ours / peer.

#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Program.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/GraphicsDevice/SubProgram.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
const int kMaterialCount = 64;
const int kOwnFloats = 6;  // per material
// Must equal kOwnFloats, and kGlobalVectors must equal kGlobalFloats, because Build picks vector
// indices with distributions sized from the float counts.
const int kOwnVectors = 6; // per material
const int kGlobalFloats = 4;
const int kGlobalVectors = 4;
// Eight is all that the mask formula in Build can tell apart: index 8 would give bits 0 and 6
// again, the same mask as index 4.
const int kVariantCount = 8;
const int kActiveMaskCount = 4;
const int kDrawsPerRepetition = 20000;

using Shadewright::PropertySheet;
using Shadewright::SubProgram;

// Lets unique_ptr give a sheet up through its own Release instead of delete.
struct ReleaseSheet
{
    void operator()(PropertySheet* sheet) const { sheet->Release(); }
};

// The peer's sheet: one hash map per kind of value.
struct PeerSheet
{
    absl::flat_hash_map<int, float> floats;
    absl::flat_hash_map<int, Vector4f> vectors;
};

// The defaults live at namespace scope because PeerLookup hands back a reference to them, which
// has to stay valid after the call returns.
const float kZeroFloat = 0;
const Vector4f kZeroVector(0, 0, 0, 0);

// The name -1 has all bits set, so it passes this test too; PeerLookup therefore checks for -1
// separately when it sets the source.
bool IsBuiltinName(int name)
{
    return (uint32_t(name) & FastPropertyName::kKindMask) != 0;
}

// The same resolution order as the sheets' look-ups: no name, built-in,
// sheet, global sheet, default.
template<class T>
const T& PeerLookup(const absl::flat_hash_map<int, T>& sheet, const absl::flat_hash_map<int, T>& global, int name,
                    const T& fallback, int& source)
{
    // The source codes are part of the result: 0 for the sheet, 1 for the global sheet, 3 for no
    // name, 4 for a built-in name or the default. They have to agree with what the sheets' own
    // look-ups report, since both draw loops add them to the sums that main compares.
    if (name == -1 || IsBuiltinName(name))
    {
        source = name == -1 ? 3 : 4;
        return fallback;
    }
    // The material's sheet is asked first, so a name present in both maps takes the material's
    // value and the global map is not touched.
    if (auto found = sheet.find(name); found != sheet.end())
    {
        source = 0;
        return found->second;
    }
    if (auto found = global.find(name); found != global.end())
    {
        source = 1;
        return found->second;
    }
    source = 4;
    return fallback;
}

const float& PeerFloat(const PeerSheet& sheet, const PeerSheet& global, int name, int& source)
{
    return PeerLookup(sheet.floats, global.floats, name, kZeroFloat, source);
}

const Vector4f& PeerVector(const PeerSheet& sheet, const PeerSheet& global, int name, int& source)
{
    return PeerLookup(sheet.vectors, global.vectors, name, kZeroVector, source);
}

// One draw's reads: four floats (three the material's, one global) and four
// vectors (likewise).
struct Draw
{
    // Index into both sheets and peerSheets, which Build fills in step so that the same index
    // means the same values.
    int material;
    uint64_t activeMask;
    int floats[4];
    int vectors[4];
};

struct Fixture
{
    // Indices below kOwnFloats belong to the materials, the rest to the global sheet; Build relies
    // on this split both when it sets values and when it picks names for draws.
    std::vector<int> floatNames;      // material floats, then global ones
    std::vector<int> vectorNames;     // the same for vectors
    std::vector<std::unique_ptr<PropertySheet, ReleaseSheet>> sheets;
    std::vector<PeerSheet> peerSheets;
    PeerSheet peerGlobal;
    // A plain pointer that the fixture does not release itself; main does so once the runs are
    // over.
    Shadewright::Program* program = nullptr;
    // Maps an active mask straight to the sub-program that the real program chose for it, so the
    // peer repeats the choice without any matching of its own.
    absl::flat_hash_map<uint64_t, const SubProgram*> peerVariants;
    std::vector<uint64_t> activeMasks;
    std::vector<Draw> draws;
};

// Fills both sides from the same random values. The seed is fixed, so every run sees the same
// materials and the same sequence of draws. Needs the shader runtime to be initialized, because it
// writes to the global property sheet.
void Build(Fixture& f)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int i = 0; i < kOwnFloats + kGlobalFloats; ++i)
        f.floatNames.push_back(FastPropertyName(("_Float" + std::to_string(i)).c_str()).index);
    for (int i = 0; i < kOwnVectors + kGlobalVectors; ++i)
        f.vectorNames.push_back(FastPropertyName(("_Vector" + std::to_string(i)).c_str()).index);

    PropertySheet& global = *Shadewright::GetGlobalPropertySheet();
    for (int i = kOwnFloats; i < kOwnFloats + kGlobalFloats; ++i)
    {
        // Drawn once and stored twice; calling value(random) separately for each side would give
        // them different numbers.
        const float v = value(random);
        global.SetFloat(f.floatNames[size_t(i)], v);
        f.peerGlobal.floats[f.floatNames[size_t(i)]] = v;
    }
    for (int i = kOwnVectors; i < kOwnVectors + kGlobalVectors; ++i)
    {
        const Vector4f v(value(random), value(random), value(random), value(random));
        global.SetVectorXYZW(f.vectorNames[size_t(i)], v.x, v.y, v.z, v.w);
        f.peerGlobal.vectors[f.vectorNames[size_t(i)]] = v;
    }
    for (int m = 0; m < kMaterialCount; ++m)
    {
        f.sheets.emplace_back(new PropertySheet());
        f.peerSheets.emplace_back();
        for (int i = 0; i < kOwnFloats; ++i)
        {
            const float v = value(random);
            f.sheets.back()->SetFloat(f.floatNames[size_t(i)], v);
            f.peerSheets.back().floats[f.floatNames[size_t(i)]] = v;
        }
        for (int i = 0; i < kOwnVectors; ++i)
        {
            const Vector4f v(value(random), value(random), value(random), value(random));
            f.sheets.back()->SetVectorXYZW(f.vectorNames[size_t(i)], v.x, v.y, v.z, v.w);
            f.peerSheets.back().vectors[f.vectorNames[size_t(i)]] = v;
        }
    }

    // Variants for combinations of a light and a shadow keyword.
    f.program = new Shadewright::Program(kVariantCount, 1);
    // Indices 0 to 3 get one of the bits 0 to 3 alone, and 4 to 7 get the same bits with bit 6
    // added. Index 5, for example, gets bit 1 and bit 6, which is 0x42.
    for (int i = 0; i < kVariantCount; ++i)
        f.program->AddSubProgram(new SubProgram("!!GLES variant", nullptr, nullptr),
                                 (uint64_t(1) << (i % 4)) | (i >= 4 ? uint64_t(1) << 6 : 0));
    for (int i = 0; i < kActiveMaskCount; ++i)
    {
        // Bit 13 is in no variant's mask, so an active mask never equals one exactly. For i = 1
        // the mask is 0x2042, whose nearest variant is 0x42; for i = 2 it is 0x2004, next to 0x04.
        const uint64_t mask = (uint64_t(1) << i) | (i % 2 ? uint64_t(1) << 6 : 0) | (uint64_t(1) << 13);
        f.activeMasks.push_back(mask);
        bool substitute = false;
        f.peerVariants[mask] = f.program->GetSubProgram(mask, substitute); // warm on both sides
    }

    std::uniform_int_distribution<int> material(0, kMaterialCount - 1);
    // These two ranges serve floats and vectors alike: 0 to 5 for a material's own names, 6 to 9
    // for the global ones.
    std::uniform_int_distribution<int> own(0, kOwnFloats - 1);
    std::uniform_int_distribution<int> shared(kOwnFloats, kOwnFloats + kGlobalFloats - 1);
    for (int d = 0; d < kDrawsPerRepetition; ++d)
    {
        Draw draw;
        draw.material = material(random);
        // The masks take turns, so consecutive draws always ask for a different variant and each
        // mask gets a quarter of the draws.
        draw.activeMask = f.activeMasks[size_t(d % kActiveMaskCount)];
        for (int i = 0; i < 4; ++i)
        {
            // Slots 0 to 2 hit the material's sheet; slot 3 misses there and goes on to the global
            // one. The same own name can come up more than once in a draw.
            draw.floats[i] = f.floatNames[size_t(i < 3 ? own(random) : shared(random))];
            draw.vectors[i] = f.vectorNames[size_t(i < 3 ? own(random) : shared(random))];
        }
        f.draws.push_back(draw);
    }
}

enum Parts : int
{
    // Bit flags, so that kBoth is kVariant | kLookups. They are template arguments of the draw
    // loops, which makes the tests on them constants that cost nothing per draw.
    kVariant = 1,
    kLookups = 2,
    kBoth = 3,
};

// The sum of everything read, so that neither side can skip work.
template<int kParts>
double DrawOurs(Fixture& f)
{
    double sum = 0;
    for (const Draw& draw : f.draws)
    {
        if (kParts & kVariant)
        {
            bool substitute = false;
            const SubProgram* chosen = f.program->GetSubProgram(draw.activeMask, substitute);
            // The low byte of the address stands for the choice. Both sides hold pointers to the
            // same sub-programs, so equal choices add equal amounts.
            sum += double(reinterpret_cast<uintptr_t>(chosen) & 0xFF);
        }
        if (!(kParts & kLookups))
            continue;
        // Only the material's sheet is passed on; the look-ups reach the global sheet themselves,
        // whereas the peer is given its global maps as an argument.
        const PropertySheet* sheet = f.sheets[size_t(draw.material)].get();
        for (int i = 0; i < 4; ++i)
        {
            int source = 0;
            sum += Shadewright::GetFloatValue(sheet, draw.floats[i], source) + source;
            const Vector4f& v = Shadewright::GetVectorValue(sheet, draw.vectors[i], source);
            sum += v.x + v.w + source;
        }
    }
    return sum;
}

// Mirrors DrawOurs step by step. The additions have to stay in the same order on both sides, since
// main compares the two floating-point sums for exact equality.
template<int kParts>
double DrawPeer(Fixture& f)
{
    double sum = 0;
    for (const Draw& draw : f.draws)
    {
        if (kParts & kVariant)
        {
            const auto found = f.peerVariants.find(draw.activeMask);
            // Build stored an entry for every mask that a draw can carry, so the null branch is
            // not taken here; it keeps the usual cost of checking a find.
            const SubProgram* chosen = found != f.peerVariants.end() ? found->second : nullptr;
            sum += double(reinterpret_cast<uintptr_t>(chosen) & 0xFF);
        }
        if (!(kParts & kLookups))
            continue;
        const PeerSheet& sheet = f.peerSheets[size_t(draw.material)];
        for (int i = 0; i < 4; ++i)
        {
            int source = 0;
            sum += PeerFloat(sheet, f.peerGlobal, draw.floats[i], source) + source;
            const Vector4f& v = PeerVector(sheet, f.peerGlobal, draw.vectors[i], source);
            sum += v.x + v.w + source;
        }
    }
    return sum;
}

// The benchmark functions receive only their state, so they reach the fixture through this
// pointer. It is set before anything runs and points at a local of main.
Fixture* g_Fixture = nullptr;

template<int kParts, bool kOurs>
void BM_Draws(benchmark::State& state)
{
    // One iteration is a whole pass over all draws, so the reported time is per 20000 draws, not
    // per draw.
    for (auto _ : state)
        benchmark::DoNotOptimize(kOurs ? DrawOurs<kParts>(*g_Fixture) : DrawPeer<kParts>(*g_Fixture));
    state.SetItemsProcessed(int64_t(state.iterations()) * kDrawsPerRepetition);
}

// The names built here are the keys that main passes to AddComparison, such as "Lookups/ours";
// changing a suffix means changing it there too.
template<int kParts>
void Register(const char* work)
{
    benchmark::RegisterBenchmark((std::string(work) + "/ours").c_str(), &BM_Draws<kParts, true>)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(work) + "/absl::flat_hash_map").c_str(), &BM_Draws<kParts, false>)
        ->Unit(benchmark::kMicrosecond);
}
} // namespace

int main(int argc, char** argv)
{
    // Registering only records the functions; none of them runs before report.Run, by which time
    // the fixture exists.
    Register<kBoth>("Draws");
    Register<kVariant>("VariantChoice");
    Register<kLookups>("Lookups");
    BenchmarkReport report("kelto_bench_shaders",
                           "a warm variant choice plus eight sheet look-ups per draw, against absl::flat_hash_map");
    if (!report.Initialize(&argc, argv))
        return 1;

    // Has to precede Build, which uses the global sheet and creates programs.
    InitializeShadewright();
    int result = 0;
    {
        // The inner scope makes the fixture, and with it the material sheets, go away before
        // CleanupShadewright is called.
        Fixture f;
        Build(f);
        g_Fixture = &f;
        // Running both parts at once also covers the two single-part benchmarks, as they use the
        // same loops. A mismatch sets the result instead of returning, so the clean-up below still
        // happens.
        if (DrawOurs<kBoth>(f) != DrawPeer<kBoth>(f))
        {
            std::fprintf(stderr, "the two sides read different values\n");
            result = 1;
        }
        else
        {
            report.AddComparison("warm variant choice + 8 look-ups per draw", "Draws/ours",
                                 "Draws/absl::flat_hash_map");
            report.AddComparison("warm variant choice alone", "VariantChoice/ours",
                                 "VariantChoice/absl::flat_hash_map");
            report.AddComparison("8 look-ups alone", "Lookups/ours", "Lookups/absl::flat_hash_map");
            report.AddNote("A run: " + std::to_string(kDrawsPerRepetition) + " draws over " +
                           std::to_string(kMaterialCount) + " materials (" + std::to_string(kOwnFloats) +
                           " floats, " + std::to_string(kOwnVectors) +
                           " vectors each); per draw a warm variant choice among " + std::to_string(kVariantCount) +
                           " variants (" + std::to_string(kActiveMaskCount) +
                           " keyword sets) and 4 float + 4 vector look-ups, 3 of each in the material's sheet, "
                           "1 in the global sheet.");
            report.AddNote("Ours: the variant cache (sparsehash dense_hash_map) and sorted flat sheets; peer: "
                           "absl::flat_hash_map for the cache and the sheets, on the system heap. Both sides read "
                           "the same values (checked before timing).");
            result = report.Run();
        }
        g_Fixture = nullptr;
        // The sub-program pointers in peerVariants are not to be used after this; nothing reads
        // them again.
        f.program->Release();
    }
    CleanupShadewright();
    return result;
}
