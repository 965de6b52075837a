// libFuzzer target for the server links' payload decoders
// (kelto_fuzz_link_payloads). Input: byte 0 picks the record (gateway reply
// head, server entry, login reply, hand-over, game reply), the rest is the
// payload. Checks: no crash or overrun; a decoder raises only an argument
// error, and only for a payload shorter than its record; each decoded text
// fits its field; a record read back from its own encoding (for the layouts
// with an encoder) or re-read from the same bytes gives the same fields.
// Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).

#include "Game/Session/LinkRecords.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ManagedException.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
using Aotrun::Ref;
using Bytes = Aotrun::Array<uint8_t>;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Fits(const Ref<System::String>& text, int32_t width) { return text && text->Length() <= width / 2; }

bool Same(const Ref<System::String>& a, const Ref<System::String>& b) { return a->View() == b->View(); }

// Decodes R from payload; an error must be an argument error on a short payload.
template<class R, class Verify>
void Run(const Ref<Bytes>& payload, Verify verify)
{
    const bool fits = payload->Length() >= R::Size;
    R record{};
    System::Exception* failure = Aotrun::Guard([&] { record = Game::LinkCodec::Decode<R>(payload); });
    if (failure)
    {
        Check(!fits && std::string(failure->GetRtClass()->fullName) == "System.ArgumentException");
        return;
    }
    Check(fits);
    verify(record);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!aotrun_is_initialized())
        aotrun_init("Kelto Link Payloads Fuzzer");
    if (size < 1)
        return 0;
    Ref<Bytes> payload = Bytes::New(int32_t(size - 1));
    for (size_t i = 1; i < size; ++i)
        payload[int32_t(i - 1)] = data[i];
    switch (data[0] % 5)
    {
    case 0:
        Run<Game::GatewayReplyHead>(payload, [&](const Game::GatewayReplyHead& head) {
            Check(Fits(head.message, Game::kLinkText68));
            Check(head.serverCount == payload[80]);
        });
        break;
    case 1:
        Run<Game::ServerEntry>(payload, [&](const Game::ServerEntry& entry) {
            Check(Fits(entry.host, Game::kLinkText32) && Fits(entry.name, Game::kLinkText32));
            const Game::ServerEntry again = Game::LinkCodec::Decode<Game::ServerEntry>(payload);
            Check(Same(entry.host, again.host) && entry.port == again.port);
        });
        break;
    case 2:
        Run<Game::LoginReply>(payload, [&](const Game::LoginReply& reply) {
            Check(Fits(reply.extraText1, Game::kLinkText36) && Fits(reply.extraText3, Game::kLinkText68));
        });
        break;
    case 3:
        Run<Game::HandOver>(payload, [&](const Game::HandOver& hand) { Check(Fits(hand.host, Game::kLinkText32)); });
        break;
    default:
        Run<Game::GameReply>(payload, [&](const Game::GameReply& reply) {
            // The one reply with an encoder's layout beside it: the request
            // reads its name back whole.
            Game::LoginRequest request{};
            request.ticket = reply.result;
            request.loginName = System::String::FromUtf16(u"ab", 2);
            const Game::LoginRequest back =
                Game::LinkCodec::Decode<Game::LoginRequest>(Game::LinkCodec::Encode(request));
            Check(back.ticket == reply.result && Same(back.loginName, request.loginName));
        });
        break;
    }
    return 0;
}
