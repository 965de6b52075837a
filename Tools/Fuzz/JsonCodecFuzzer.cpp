// libFuzzer targets for the game's two JSON decoders, one per executable:
// kelto_fuzz_json_codec (JsonCodec) and kelto_fuzz_json_reader
// (JsonReaderCodec, built with KELTO_FUZZ_JSON_READER). The input is UTF-8
// text. Checks: no crash, overrun or stack exhaustion; a decode either
// answers or raises one of the errors the codec documents; whatever it
// answers encodes, reads back, and encodes to the same text again.
// Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).

#include "Game/DataIO/JsonCodec.h"
#include "Game/DataIO/JsonReaderCodec.h"

#include "Platform/Aotrun/Aotrun.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
using Aotrun::Ref;

#ifdef KELTO_FUZZ_JSON_READER
Ref<System::Object> DecodeText(const Ref<System::String>& text) { return Game::JsonReaderCodec::Decode(text); }
Ref<System::String> EncodeValue(const Ref<System::Object>& value) { return Game::JsonReaderCodec::Encode(value); }
// Escapes that are cut off or not hexadecimal.
bool IsDocumentedError(const std::string& name) { return name == "System.FormatException"; }
#else
Ref<System::Object> DecodeText(const Ref<System::String>& text) { return Game::JsonCodec::Decode(text); }
Ref<System::String> EncodeValue(const Ref<System::Object>& value) { return Game::JsonCodec::Encode(value); }
// Numbers that do not convert, bad escapes, lone surrogates.
bool IsDocumentedError(const std::string& name)
{
    return name == "System.FormatException" || name == "System.OverflowException" ||
           name == "System.ArgumentOutOfRangeException";
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!aotrun_is_initialized())
        aotrun_init("Kelto JSON Fuzzer");
    Ref<System::String> text = System::String::New(reinterpret_cast<const char*>(data), size);
    Ref<System::Object> value;
    try
    {
        value = DecodeText(text);
    }
    catch (const Aotrun::ManagedException& raised)
    {
        if (!IsDocumentedError(raised.Get()->GetRtClass()->fullName))
            std::abort();
        return 0;
    }
    // Every decoded value writes, reads back without error, and writes the
    // same text again.
    Ref<System::String> first = EncodeValue(value);
    if (!first)
        std::abort();
    Ref<System::String> second;
    try
    {
        second = EncodeValue(DecodeText(first));
    }
    catch (const Aotrun::ManagedException&)
    {
        std::abort();
    }
    if (!second || !(first->View() == second->View()))
        std::abort();
    return 0;
}
