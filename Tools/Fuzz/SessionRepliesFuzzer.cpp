// libFuzzer target for the state-three record's reply handling
// (kelto_fuzz_session_replies) over an in-memory preference store. Input:
// byte 0 picks the message id (0x200 + its low four bits, so the unknown ids
// 0x200 and 0x20B-0x20F come too); byte 1 holds options (bit 0 a development
// build, so the debug lines are built; bit 1 no first-run defaults, so lists
// are absent; bits 4-7 how many stored list texts follow). Each stored text
// is a key byte (one of the names and number lists), a length byte and that
// many characters: most bytes map to digits, signs, separators and white
// space, so the list parsers get deep; the others are Latin-1 characters.
// The rest is the payload.
// Checks: no crash or overrun; HandleMessage returns 0 or raises only an
// argument, index, format or overflow error; a list reply that returns
// leaves its names list with as many separators as before (a name never
// splits it).
// Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).

#include "Game/Session/PreferenceArrays.h"
#include "Game/Session/StateThreeKeys.h"
#include "Game/Session/StateThreeRecord.h"
#include "Game/Session/Tests/PrefsTestStore.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ManagedException.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace Keys = Game::StateThreeKeys;

bool s_DebugBuild = false;
bool IsDebugBuild() { return s_DebugBuild; }
void DropLog(int32_t, System::String*, System::Object*) {}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<const char*> TextKeys()
{
    std::vector<const char*> keys;
    for (const Keys::ListGroup* group : {&Keys::kGroup203, &Keys::kGroup204, &Keys::kGroup205})
    {
        keys.push_back(group->names);
        for (int32_t k = 0; k < group->listCount; ++k)
            keys.push_back(group->lists[k]);
    }
    for (const char* list : Keys::kGroup201.lists)
        keys.push_back(list);
    return keys;
}

// Mostly number-list characters; the rest Latin-1, as UTF-8 like the store keeps texts.
std::string StoredText(const uint8_t* bytes, size_t count)
{
    static const char kAlphabet[] = "0123456789;|+- \t,.eE";
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t b = bytes[i];
        if (b < 200)
            text += kAlphabet[b % (sizeof(kAlphabet) - 1)];
        else
            text += {char(0xC0 | b >> 6), char(0x80 | (b & 0x3F))};
    }
    return text;
}

const Keys::ListGroup* ListGroupOf(int32_t id)
{
    switch (id)
    {
    case 0x203: return &Keys::kGroup203;
    case 0x204: return &Keys::kGroup204;
    case 0x205: return &Keys::kGroup205;
    default: return nullptr;
    }
}

int64_t SeparatorsIn(const char* key)
{
    const std::optional<std::string> text = PrefsTest::Text(key);
    return text ? std::count(text->begin(), text->end(), Game::PreferenceArrays::textSeparator[0]) : -1;
}

bool IsExpected(System::Exception* failure)
{
    const std::string name = failure->GetRtClass()->fullName;
    for (const char* allowed : {"System.ArgumentException", "System.ArgumentNullException",
                                "System.ArgumentOutOfRangeException", "System.IndexOutOfRangeException",
                                "System.FormatException", "System.OverflowException"})
        if (name == allowed)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!aotrun_is_initialized())
    {
        Aotrun::AddInternalCall("KeltoEngine.Debug::get_isDebugBuild()", &IsDebugBuild);
        Aotrun::AddInternalCall("KeltoEngine.Debug::Internal_Log(System.Int32,System.String,KeltoEngine.Object)",
                                &DropLog);
        PrefsTest::Install();
        aotrun_init("Kelto Session Replies Fuzzer");
    }
    if (size < 2)
        return 0;
    static const std::vector<const char*> s_TextKeys = TextKeys();
    const int32_t id = 0x200 + (data[0] & 0x0F);
    s_DebugBuild = (data[1] & 1) != 0;
    const bool defaults = (data[1] & 2) == 0;
    int32_t texts = data[1] >> 4;

    PrefsTest::Reset();
    Aotrun::Ref<Game::StateThreeRecord> record = Aotrun::New<Game::StateThreeRecord>();
    if (defaults)
        Check(Aotrun::Guard([&] { record->Enter(); }) == nullptr);
    size_t at = 2;
    for (; texts > 0 && at + 2 <= size; --texts)
    {
        const char* key = s_TextKeys[data[at] % s_TextKeys.size()];
        const size_t count = std::min<size_t>(data[at + 1], size - at - 2);
        PrefsTest::TheStore().values[key] = StoredText(data + at + 2, count);
        at += 2 + count;
    }

    Aotrun::Ref<Aotrun::Array<uint8_t>> payload = Aotrun::Array<uint8_t>::New(int32_t(size - at));
    for (size_t i = at; i < size; ++i)
        payload[int32_t(i - at)] = data[i];
    const Keys::ListGroup* group = ListGroupOf(id);
    const int64_t separatorsBefore = group ? SeparatorsIn(group->names) : 0;
    int32_t result = -1;
    System::Exception* failure =
        Aotrun::Guard([&] { result = record->HandleMessage(id, payload->Length() + 8, payload); });
    if (failure)
        Check(IsExpected(failure));
    else
    {
        Check(result == 0);
        if (group)
            Check(SeparatorsIn(group->names) == separatorsBefore);
    }
    return 0;
}
