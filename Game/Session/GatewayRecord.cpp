/*
 * Turns a result code left in status into at most one development log line, then resets it so that
 * later calls stay quiet.
 */
#include "Game/Session/GatewayRecord.h"

#include "Game/Core/DevelopmentLog.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
bool GatewayRecord::Enter() { return true; }

int32_t GatewayRecord::Handle(uint16_t, uint16_t, Ref<Array<uint8_t>>) { return 1; }

bool GatewayRecord::Update()
{
    if (status == -1)
        return true;
    // Indexed by the code itself, so the order is fixed: status 5 picks the text about the old
    // client.
    static const char* const kTexts[] = {
        kAcceptedText,
        "Gateway: the login name is unknown",
        "Gateway: the login key is wrong",
        "Gateway: the account is locked",
        nullptr, // 4 carries its detail
        "Gateway: the client is too old",
        "Gateway: the servers are closed for maintenance",
        "Gateway: the request was malformed",
    };
    // Must come before the range test, which would otherwise look up the null entry.
    if (status == 4)
        LogInDevelopment("Gateway: refused with detail "_s + statusDetail + ", try again later"_s);
    else if (status >= 0 && status <= 7)
        LogInDevelopment(System::String::New(kTexts[status]));
    status = -1;
    statusDetail = -1;
    return true;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GatewayRecord, "Assembly-CSharp", "Game", "GatewayRecord") {}
