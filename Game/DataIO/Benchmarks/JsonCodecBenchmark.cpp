// Decoding and encoding 1 MB of mixed JSON documents (objects of texts with
// escapes and non-ASCII characters, integers, decimals, booleans, nulls,
// nested lists) with each of the game's codecs, against nlohmann-json's
// tree of values on the same texts. Ours read and write managed UTF-16
// strings, nlohmann UTF-8 std::string: the texts are made in both forms
// before timing. Encoding starts from each side's own decoded trees.
#include "Game/DataIO/JsonCodec.h"
#include "Game/DataIO/JsonReaderCodec.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/GcAllocator.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace
{
using Aotrun::Ref;

// One document: a list of records, each an object of every kind of value.
std::string MakeDocument(std::mt19937& random)
{
    static const char* const kWords[] = {"shot", "enemy", "stage \\\"B\\\"", "caf\xC3\xA9", "\xE5\xBC\xBE",
                                         "line\\nbreak", "path/to", "\\u00e9t\xC3\xA9"};
    std::string json = "[";
    // 8 to 15 records, so documents differ in length.
    const int records = 8 + static_cast<int>(random() % 8);
    for (int r = 0; r < records; ++r)
    {
        if (r)
            json += ",";
        // The digits after the point are not padded: a 5 gives .5 and a 42 gives .42, both valid
        // JSON. The leading -0. adds a negative decimal to each record.
        json += "{\"id\":" + std::to_string(random() % 100000) + ",\"name\":\"" + kWords[random() % 8] + " " +
                kWords[random() % 8] + "\",\"score\":" + std::to_string(random() % 1000000) + "." +
                std::to_string(random() % 100) + ",\"ratio\":-0." + std::to_string(random() % 1000) +
                ",\"alive\":" + (random() % 2 ? "true" : "false") + ",\"owner\":null,\"tags\":[";
        // 0 to 4 tags, so empty lists occur as well.
        const int tags = static_cast<int>(random() % 5);
        for (int t = 0; t < tags; ++t)
            json += std::string(t ? "," : "") + "\"" + kWords[random() % 8] + "\"";
        json += "],\"pos\":[" + std::to_string(random() % 1000) + "," + std::to_string(random() % 1000) + ",[" +
                std::to_string(random() % 10) + "]]}";
    }
    return json + "]";
}

// The same documents in five forms. An index means the same document in all of the containers, and
// the managed references are kept in GcVector, apart from the native values.
struct Corpus
{
    std::vector<std::string> utf8;
    Aotrun::GcVector<Ref<System::String>> texts;
    Aotrun::GcVector<Ref<System::Object>> codecTrees;
    Aotrun::GcVector<Ref<System::Object>> readerTrees;
    std::vector<nlohmann::json> nlohmannTrees;
    // Size of the UTF-8 texts alone. All six benchmarks report their throughput against it, which
    // keeps their rates comparable although the managed strings are UTF-16.
    size_t bytes = 0;
};

// Built on the first call and shared from then on. It creates managed strings and trees, so the
// runtime has to be initialized before. The corpus is never deleted, which keeps its managed
// references out of the destructors that run at exit.
Corpus& GetCorpus()
{
    static Corpus* s_Corpus = [] {
        auto* corpus = new Corpus();
        // The fixed seed makes the generator give the same sequence on each run, so results can be
        // compared between runs.
        std::mt19937 random(1234);
        // Adds whole documents until 1,048,576 bytes are reached, so the total exceeds that by
        // less than one document.
        while (corpus->bytes < (1u << 20))
        {
            corpus->utf8.push_back(MakeDocument(random));
            corpus->bytes += corpus->utf8.back().size();
            corpus->texts.push_back(System::String::New(corpus->utf8.back()));
            // Each codec encodes the tree its own decoder made, as the two build different
            // collection types.
            corpus->codecTrees.push_back(Game::JsonCodec::Decode(corpus->texts.back()));
            corpus->readerTrees.push_back(Game::JsonReaderCodec::Decode(corpus->texts.back()));
            corpus->nlohmannTrees.push_back(nlohmann::json::parse(corpus->utf8.back()));
        }
        return corpus;
    }();
    return *s_Corpus;
}

// Has to be called after the timing loop, when the iteration count is final.
void SetBytes(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GetCorpus().bytes)); }

void BM_DecodeJsonCodec(benchmark::State& state)
{
    // Fetched ahead of the loop, so that building the corpus could not count as decoding time.
    Corpus& corpus = GetCorpus();
    for (auto _ : state)
        for (const Ref<System::String>& text : corpus.texts)
            benchmark::DoNotOptimize(Game::JsonCodec::Decode(text).Get());
    SetBytes(state);
}

void BM_DecodeJsonReaderCodec(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    // One iteration is the whole corpus, not one document. DoNotOptimize keeps the compiler from
    // dropping a result nobody reads.
    for (auto _ : state)
        for (const Ref<System::String>& text : corpus.texts)
            benchmark::DoNotOptimize(Game::JsonReaderCodec::Decode(text).Get());
    SetBytes(state);
}

void BM_DecodeNlohmann(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    // Reads the UTF-8 texts directly, without a conversion from the managed strings.
    for (auto _ : state)
        for (const std::string& text : corpus.utf8)
            benchmark::DoNotOptimize(nlohmann::json::parse(text));
    SetBytes(state);
}

void BM_EncodeJsonCodec(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    for (auto _ : state)
        for (const Ref<System::Object>& tree : corpus.codecTrees)
            benchmark::DoNotOptimize(Game::JsonCodec::Encode(tree).Get());
    SetBytes(state);
}

void BM_EncodeJsonReaderCodec(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    for (auto _ : state)
        for (const Ref<System::Object>& tree : corpus.readerTrees)
            benchmark::DoNotOptimize(Game::JsonReaderCodec::Encode(tree).Get());
    SetBytes(state);
}

void BM_EncodeNlohmann(benchmark::State& state)
{
    Corpus& corpus = GetCorpus();
    // Without arguments dump writes compact JSON, with no indentation or line breaks.
    for (auto _ : state)
        for (const nlohmann::json& tree : corpus.nlohmannTrees)
            benchmark::DoNotOptimize(tree.dump());
    SetBytes(state);
}

// Registers the benchmarks before main starts. Their names are the function names, and the
// comparisons in main refer to them as strings, so a renamed function has to be renamed there too.
BENCHMARK(BM_DecodeJsonCodec);
BENCHMARK(BM_DecodeJsonReaderCodec);
BENCHMARK(BM_DecodeNlohmann);
BENCHMARK(BM_EncodeJsonCodec);
BENCHMARK(BM_EncodeJsonReaderCodec);
BENCHMARK(BM_EncodeNlohmann);
} // namespace

int main(int argc, char** argv)
{
    // Comes first, because the corpus below allocates managed objects.
    aotrun_init("Kelto JSON Benchmarks");
    BenchmarkReport report("kelto_bench_json_codecs", "decoding and encoding 1 MB of mixed JSON documents");
    // Takes the arguments by address, so it can remove the ones it handles; a failure ends the
    // program with exit code 1.
    if (!report.Initialize(&argc, argv))
        return 1;
    // Builds the corpus up front, after the arguments have been accepted and before any benchmark
    // runs.
    GetCorpus();
    // Each comparison sets one of the game's codecs against nlohmann for the same direction, by
    // the registered names.
    report.AddComparison("decode, JsonCodec / nlohmann", "BM_DecodeJsonCodec", "BM_DecodeNlohmann");
    report.AddComparison("decode, JsonReaderCodec / nlohmann", "BM_DecodeJsonReaderCodec", "BM_DecodeNlohmann");
    report.AddComparison("encode, JsonCodec / nlohmann", "BM_EncodeJsonCodec", "BM_EncodeNlohmann");
    report.AddComparison("encode, JsonReaderCodec / nlohmann", "BM_EncodeJsonReaderCodec", "BM_EncodeNlohmann");
    report.AddNote("Each iteration reads or writes the whole corpus (about 1 MB of UTF-8 in " +
                   std::to_string(GetCorpus().utf8.size()) +
                   " documents). Ours: managed UTF-16 strings, Hashtable/ArrayList or Dictionary/List trees of boxed "
                   "values on the collected heap; nlohmann::json: UTF-8 std::string, its own tree. One thread.");
    return report.Run();
}
