// libFuzzer target for the player's input scripts: any bytes parsed as JSON
// lines. A refused script says which line and why and leaves the events
// alone; an accepted one has its times in order, and each event's numbers in
// their ranges. Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).

#include "Platform/ShellKit/InputEvent.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ShellKit::InputEvent> events(1);
    std::string error;
    if (!ShellKit::ParseInputScript(text, events, error))
    {
        if (error.rfind("input script line ", 0) != 0 || events.size() != 1)
            std::abort();
        return 0;
    }
    double last = 0;
    for (const ShellKit::InputEvent& event : events)
    {
        if (!(event.time >= last) || event.orientation < 1 || event.orientation > 4 || event.scale < 1 ||
            event.scale > 4)
            std::abort();
        last = event.time;
    }
    return 0;
}
