// libFuzzer target for the game-server client's frame reader
// (kelto_fuzz_frame_reader). Input: one byte of options (bit 0 keyed, bit 1
// the log on, so the dumps run too), then received runs, each a 2-byte
// little-endian count (kept to a receive's 10240 bytes and to what is left)
// and its bytes. The runs are appended to the ring as the receive side does
// and parsed head first: a whole frame is taken, a frame with more after it
// advances by consumedLength, an incomplete head joins the next run, a bad
// checksum drops its frame, a bad length word drops the unread bytes.
// Checks: no crash or overrun; Parse raises nothing and answers a known
// result; each packet's payload has length - 8 bytes; the unread bytes never
// pass the ring.
// Built by run-fuzz.sh (clang, -fsanitize=fuzzer,address,undefined).

#include "Game/Session/FrameReader.h"
#include "Game/Session/NetLog.h"
#include "Game/Session/NetPacket.h"
#include "Game/Session/PacketScrambler.h"

#include "Platform/Aotrun/Aotrun.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <unistd.h>

namespace
{
using Aotrun::Ref;
using Game::FrameReader;

std::string s_Folder;

bool IsDebugBuild() { return false; }
void DropLog(int32_t, System::String*, System::Object*) {}

struct Run
{
    int32_t start;
    int32_t count;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!aotrun_is_initialized())
    {
        char folder[] = "/tmp/kelto-fuzz-frames-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        s_Folder = folder;
        Aotrun::AddInternalCall("KeltoEngine.Debug::get_isDebugBuild()", &IsDebugBuild);
        Aotrun::AddInternalCall("KeltoEngine.Debug::Internal_Log(System.Int32,System.String,KeltoEngine.Object)",
                                &DropLog);
        aotrun_init("Kelto Frame Reader Fuzzer");
    }
    if (size == 0)
        return 0;
    const bool keyed = (data[0] & 1) != 0;
    Aotrun::New<Game::NetLog>(); // off
    if (data[0] & 2)
    {
        // A fresh file each time, so the log does not grow without end.
        unlink((s_Folder + "/net.log").c_str());
        Game::NetLog::Start(System::String::New(s_Folder), System::String::New("net.log"));
    }

    Ref<FrameReader> reader = Aotrun::New<FrameReader>();
    reader->scrambler->Init(System::String::New("fuzz key"));
    std::deque<Run> runs;
    int32_t unread = 0;
    size_t at = 1;
    Ref<Aotrun::Array<uint8_t>> buffer = Aotrun::Array<uint8_t>::New(10240);
    while (at + 2 <= size)
    {
        int32_t count = data[at] | data[at + 1] << 8;
        at += 2;
        count = std::min<int32_t>({count, 10240, static_cast<int32_t>(size - at)});
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = data[at + i];
        at += count;
        if (count == 0)
            continue;
        runs.push_back(Run{reader->writePosition, count});
        reader->Append(count, buffer);
        unread += count;
        Check(unread <= reader->ringSize);

        // Parse what is there, head first, as the receive side does.
        while (!runs.empty())
        {
            Run& head = runs.front();
            const int32_t packetsBefore = reader->packets->get_Count();
            reader->consumedLength = 0; // set again only by a run longer than its frame
            const int32_t result = reader->Parse(keyed, head.start, head.count);
            const int32_t added = reader->packets->get_Count() - packetsBefore;
            Check(added == ((result == 1 || result == 2) ? 1 : 0));
            if (added)
            {
                Ref<Game::NetPacket> packet = reader->packets->get_Item(packetsBefore);
                const int32_t payload = packet->payload ? packet->payload->Length() : 0;
                Check(packet->length >= 8 && payload == packet->length - 8);
            }
            int32_t used = 0;
            if (result == 1 || result == 2 || result == 10)
                used = reader->consumedLength > 0 ? reader->consumedLength : head.count;
            else if (result == 12)
                used = unread; // no frame can start here: drop it all
            else
            {
                Check(result == 3 || result == 11);
                if (runs.size() < 2)
                    break;
                runs[1].start = head.start;
                runs[1].count += head.count;
                runs.pop_front();
                continue;
            }
            Check(used > 0 && used <= unread);
            unread -= used;
            while (used > 0 && !runs.empty())
            {
                Run& first = runs.front();
                const int32_t take = std::min(used, first.count);
                first.start = (first.start + take) % reader->ringSize;
                first.count -= take;
                used -= take;
                if (first.count == 0)
                    runs.pop_front();
            }
        }
        if (reader->packets->get_Count() > 64)
            reader->packets->Clear();
    }
    return 0;
}
