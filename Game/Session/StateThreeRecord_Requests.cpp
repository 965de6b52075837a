// The state-3 requests and the record's per-frame step.
#include "Game/Session/StateThreeRecord.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Session/AppSession.h"

#include <initializer_list>

namespace Game
{
namespace
{
// Shifts write the low byte first whatever the machine's own byte order: the field 0x201 becomes
// the bytes 01 02 00 00.
Ref<Array<uint8_t>> Pack(std::initializer_list<uint32_t> fields)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(4 * fields.size()));
    int32_t at = 0;
    for (uint32_t field : fields)
        for (int32_t b = 0; b < 4; ++b)
            bytes[at++] = static_cast<uint8_t>(field >> (8 * b));
    return bytes;
}

template<class Send>
bool Guarded(const char* errorText, Send send)
{
    // The error ends here, so callers cannot tell a failed send from a good one by the result;
    // only the development log shows it.
    TryCatch<System::Exception>(send, [&](Ref<System::Exception> error) {
        LogInDevelopment(System::String::New(errorText) + error->ToString());
    });
    return true;
}

bool SendPacked(const char* errorText, int32_t id, std::initializer_list<uint32_t> fields)
{
    // Packing happens inside the guarded call, so an error while building the payload is logged
    // like one from sending. Capturing fields by reference works because the lambda runs before
    // this call returns.
    return Guarded(errorText, [&] {
        Ref<Array<uint8_t>> payload = Pack(fields);
        AppSession::SendRequest(id, payload->Length(), payload);
    });
}

// Keeps the bit pattern, so negative arguments can be packed: -1 becomes 0xFFFFFFFF.
uint32_t Bits(int32_t value) { return static_cast<uint32_t>(value); }
} // namespace

int32_t StateThreeRecord::Step()
{
    if (status == -1)
        return 0;
    static const char* const kNotices[] = {"Game link: opened", "Game link: request sent", "Game link: refused",
                                           "Game link: ended"};
    // The range test keeps other codes from indexing past the four notices; such a code is cleared
    // below without a line.
    if (status >= 0 && status <= 3)
        LogInDevelopment(System::String::New(kNotices[status]));
    // Without this reset the same notice would be logged again on every step.
    status = -1;
    return 0;
}

// The Pack methods only build the bytes. The Send methods pack their own fields instead of calling
// these, so a change to a request's field order must be made in both.
Ref<Array<uint8_t>> StateThreeRecord::PackRequest201(uint32_t value) { return Pack({value}); }
Ref<Array<uint8_t>> StateThreeRecord::PackRequest202(uint32_t first, uint32_t second, int32_t third, int32_t fourth)
{
    return Pack({first, second, Bits(third), Bits(fourth)});
}
Ref<Array<uint8_t>> StateThreeRecord::PackRequest203(int32_t first, int32_t second) { return Pack({Bits(first), Bits(second)}); }
Ref<Array<uint8_t>> StateThreeRecord::PackRequest204(int32_t first, int32_t second) { return Pack({Bits(first), Bits(second)}); }
Ref<Array<uint8_t>> StateThreeRecord::PackRequest205(int32_t first, int32_t second) { return Pack({Bits(first), Bits(second)}); }
Ref<Array<uint8_t>> StateThreeRecord::PackRequest207(int32_t first, int32_t second) { return Pack({Bits(first), Bits(second)}); }

bool StateThreeRecord::SendRequest201(uint32_t value) { return SendPacked("Request 0x201 not sent: ", 0x201, {value}); }

bool StateThreeRecord::SendRequest202(uint32_t first, uint32_t second, int32_t third, int32_t fourth)
{
    return SendPacked("Request 0x202 not sent: ", 0x202, {first, second, Bits(third), Bits(fourth)});
}

bool StateThreeRecord::SendRequest203(int32_t first, int32_t second)
{
    return SendPacked("Request 0x203 not sent: ", 0x203, {Bits(first), Bits(second)});
}

bool StateThreeRecord::SendRequest204(int32_t first, int32_t second)
{
    return SendPacked("Request 0x204 not sent: ", 0x204, {Bits(first), Bits(second)});
}

bool StateThreeRecord::SendRequest205(int32_t first, int32_t second)
{
    return SendPacked("Request 0x205 not sent: ", 0x205, {Bits(first), Bits(second)});
}

bool StateThreeRecord::SendRequest207(int32_t first, int32_t second)
{
    return SendPacked("Request 0x207 not sent: ", 0x207, {Bits(first), Bits(second)});
}

bool StateThreeRecord::SendRequest209()
{
    // There are no fields to pack, so only the id is passed on, under the same error handling.
    return Guarded("Request 0x209 not sent: ", [] { AppSession::SendBareRequest(0x209); });
}

bool StateThreeRecord::SendRequest20A()
{
    return Guarded("Request 0x20A not sent: ", [] { AppSession::SendBareRequest(0x20A); });
}
} // namespace Game
