/*
 * Keeps the login phase's preference entries in step with what the server reports. Enter resets
 * them and sets phase 1; the static senders issue requests; HandleMessage reads the replies,
 * writes the entries and moves phase on. SendRequest182 packs the stored values for upload, so it
 * sends whatever the last reset or reply left there. PostMessage183 sends no request: it builds a
 * local message that HandleMessage later decodes, so the two must agree on the byte layout. Step
 * is separate from this and only reports and clears status.
 */
#include "Game/Session/StateTwoRecord.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Session/AppSession.h"
#include "Game/Session/ReplyRecords.h"

#include "ScriptingApi/Core/PlayerPrefs.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Buffer.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

namespace Game
{
namespace
{
using KeltoEngine::PlayerPrefs;
using System::String;

// 16383 units make 32766 bytes, which still fits; 16384 would make 32768, which a signed 16-bit
// word reads back as a negative count.
constexpr int32_t kMaximumUnits = 16383; // the byte count is a signed 16-bit word

Ref<String> Key(const char* key) { return String::New(key); }

// A template because the replies to 0x181 and 0x182 are separate types that both carry value1 to
// value5. The order in the array must follow kValueKeys.
template<class Reply>
void StoreValues(const Reply& reply)
{
    const int32_t values[5] = {reply.value1, reply.value2, reply.value3, reply.value4, reply.value5};
    for (int32_t i = 0; i < 5; ++i)
        PlayerPrefs::SetInt(Key(StateTwoRecord::kValueKeys[i]), values[i]);
}

void LogError(const char* text, const Ref<System::Exception>& error)
{
    LogInDevelopment(String::New(text) + error->ToString());
}
} // namespace

void StateTwoRecord::ResetStoredValues()
{
    // The first value starts at 1, unlike the other four, so it stays out of the loop.
    PlayerPrefs::SetInt(Key(kValueKeys[0]), 1);
    for (int32_t i = 1; i < 5; ++i)
        PlayerPrefs::SetInt(Key(kValueKeys[i]), 0);
    PlayerPrefs::SetInt(Key(kIdentityNumberKey), -1);
    PlayerPrefs::SetString(Key(kIdentityTextKey), String::Empty());
}

int32_t StateTwoRecord::Enter()
{
    // Replaces whatever an earlier session left in the preferences, so nothing stale is read
    // before the first reply.
    ResetStoredValues();
    phase = 1;
    return 0;
}

int32_t StateTwoRecord::HandleMessage(int32_t id, int32_t, Ref<Array<uint8_t>> payload)
{
    // A result other than 0, 1 or 2 leaves both the entries and phase as they were.
    if (id == RequestValues)
    {
        const Reply181 reply = Reply181::FromBytes(payload);
        LogInDevelopment("Values reply result "_s + reply.result);
        if (reply.result == 2)
        {
            ResetStoredValues();
            phase = 2;
        }
        else if (reply.result == 1)
        {
            StoreValues(reply);
            phase = 4;
        }
        else if (reply.result == 0)
        {
            LogInDevelopment("Values request failed"_s);
            phase = 8;
        }
    }
    else if (id == SendValues)
    {
        const Reply182 reply = Reply182::FromBytes(payload);
        // Result 2 differs from that of 0x181: here the local entries stay untouched and the
        // exchange counts as done, where 0x181 resets them and sets phase 2.
        if (reply.result == 2)
        {
            LogInDevelopment("Values kept by the server"_s);
            phase = 4;
        }
        else if (reply.result == 1)
        {
            StoreValues(reply);
            LogInDevelopment("Values stored from the server"_s);
            phase = 4;
        }
        else if (reply.result == 0)
        {
            LogInDevelopment("Values upload failed"_s);
            phase = 8;
        }
    }
    else if (id == Identity)
    {
        const Reply183Head head = Reply183Head::FromBytes(payload);
        // Written before the text is checked, so a message refused below leaves the new number
        // beside the old text.
        PlayerPrefs::SetInt(Key(kIdentityNumberKey), head.identity);
        const int32_t count = head.textLength;
        if (count < 0)
            RaiseArgument("The identity text's byte count is negative.", "payload");
        // Only a shortfall is refused; bytes beyond the count are ignored.
        if (payload->Length() - Reply183Head::Size < count)
            RaiseArgument("The identity text is shorter than its byte count.", "payload");
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(count);
        if (count > 0)
            System::Buffer::BlockCopy(payload.Get(), Reply183Head::Size, bytes.Get(), 0, count);
        Ref<String> text = System::Text::Encoding::get_Unicode()->GetString(bytes.Get());
        PlayerPrefs::SetString(Key(kIdentityTextKey), text);
        LogInDevelopment("Identity "_s + static_cast<int32_t>(head.identity) + " named "_s + text);
    }
    return 0;
}

int32_t StateTwoRecord::Step()
{
    // -1 means no code is pending, so each code is reported once.
    if (status == -1)
        return 0;
    static const char* const kNotices[] = {"Login link: opened", "Login link: request sent", "Login link: refused",
                                           "Login link: ended"};
    // Guards the index into kNotices. Any other code is cleared without a line.
    if (status >= 0 && status <= 3)
        LogInDevelopment(String::New(kNotices[status]));
    status = -1;
    return 0;
}

void StateTwoRecord::SendRequest181() { AppSession::SendBareRequest(RequestValues); }

void StateTwoRecord::SendRequest182()
{
    // The reads, the packing and the send all sit inside the catch, so a failure in one of them is
    // logged and does not reach the caller.
    TryCatch<System::Exception>(
        [&] {
            Ref<Array<int32_t>> values = Array<int32_t>::New(5);
            for (int32_t i = 0; i < 5; ++i)
                values[i] = PlayerPrefs::GetInt(Key(kValueKeys[i]));
            AppSession::SendRequest(SendValues, 20, PackRequest182(values));
        },
        [&](Ref<System::Exception> error) { LogError("Values upload not sent: ", error); });
}

bool StateTwoRecord::SendRequest184()
{
    TryCatch<System::Exception>([&] { AppSession::SendBareRequest(Finish); },
                                [&](Ref<System::Exception> error) { LogError("Finish request not sent: ", error); });
    return true;
}

void StateTwoRecord::PostMessage183(int16_t number, Ref<String> text)
{
    TryCatch<System::Exception>(
        [&] {
            const int32_t units = text->Length();
            if (units > kMaximumUnits)
                RaiseArgument("The identity text is too long for its message.", "text");
            const int32_t byteCount = 2 * units;
            Ref<Array<uint8_t>> payload = Array<uint8_t>::New(byteCount + Reply183Head::Size);
            LogInDevelopment("Posting identity of "_s + units);
            // The head is two little-endian 16-bit words. Number 0x1234 and a text of two units
            // give 34 12 04 00, with the text following at Reply183Head::Size.
            payload[0] = static_cast<uint8_t>(number);
            payload[1] = static_cast<uint8_t>(static_cast<uint16_t>(number) >> 8);
            payload[2] = static_cast<uint8_t>(byteCount);
            payload[3] = static_cast<uint8_t>(byteCount >> 8);
            Ref<Array<uint8_t>> encoded = System::Text::Encoding::get_Unicode()->GetBytes(text.Get());
            if (byteCount > 0)
                System::Buffer::BlockCopy(encoded.Get(), 0, payload.Get(), Reply183Head::Size, byteCount);
            LogInDevelopment("Identity posted"_s);
            AppSession::PostLocalMessage(Identity, Reply183Head::Size + byteCount, payload);
        },
        [&](Ref<System::Exception> error) { LogError("Identity not posted: ", error); });
}

Ref<Array<uint8_t>> StateTwoRecord::PackRequest182(Ref<Array<int32_t>> values)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(20);
    // Value i fills bytes 4i to 4i + 3, low byte first: 0x01020304 at index 1 puts 04 03 02 01 in
    // bytes 4 to 7. The unsigned cast makes the shift bring in zeros for negative values too.
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(values[i]) >> (8 * b));
    return bytes;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::StateTwoRecord, "Assembly-CSharp", "Game", "StateTwoRecord") {}
