// kelto-player-loaded-objects: the player (kelto-player's libraries, without
// the game's script image) that, once its run has ended, prints every shared
// object mapped into it as "mapped: <path>", read from /proc/self/maps. With
// KELTO_TEST_WEB_REQUEST=<url> it makes one web request at its first frame,
// as a script's would, and prints "web request: <status>" or
// "web request failed: <why>".
#include "Classes/PlayerMain.h"

#include "Platform/Net/UrlConnection.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
void RequestOnFirstFrame(long long frames)
{
    const char* url = std::getenv("KELTO_TEST_WEB_REQUEST");
    if (frames != 1 || !url || !*url)
        return;
    Net::UrlRequest request;
    request.url = url;
    request.timeout = 20;
    Net::UrlResponse response;
    std::vector<uint8_t> data;
    std::string error;
    if (Net::UrlConnection::SendSynchronousRequest(request, response, data, error))
        std::printf("web request: %d\n", response.status);
    else
        std::printf("web request failed: %s\n", error.c_str());
    std::fflush(stdout);
}

void PrintMappedObjects()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> paths;
    std::string line;
    while (std::getline(maps, line))
    {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            paths.insert(line.substr(path));
    }
    for (const std::string& path : paths)
        std::printf("mapped: %s\n", path.c_str());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    SetPlayerFrameHook(&RequestOnFirstFrame);
    const int status = KeltoPlayerMain(argc, argv);
    PrintMappedObjects();
    return status;
}
