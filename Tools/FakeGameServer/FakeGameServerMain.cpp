// kelto-fakegameserver SCENARIO.json: plays the scenario on an ephemeral port
// of 127.0.0.1, prints "port N" and, after each connection, its problems
// ("ok" when none); runs until stopped.
#include "Tools/FakeGameServer/FakeGameServer.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

// Loads the scenario, starts the server and then alternates between waiting for a stop signal and
// reporting finished connections. The exit code is 2 for wrong usage, 1 for an unreadable file, a
// bad scenario or a failed listen, and 0 after a signal.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kelto-fakegameserver SCENARIO.json\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file)
    {
        std::cerr << "kelto-fakegameserver: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    try
    {
        FakeGameServer::Server server(FakeGameServer::ParseScenario(text));
        // std::endl flushes, so a program reading this through a pipe gets the port at once.
        std::cout << "port " << server.Port() << std::endl;
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGINT);
        sigaddset(&stop, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stop, nullptr);
        int reported = 0;
        while (true)
        {
            // 100,000,000 ns are 0.1 s. The wait also paces the reports: on a timeout sigtimedwait
            // returns -1 and the loop goes on to print.
            timespec wait{0, 100000000};
            if (sigtimedwait(&stop, nullptr, &wait) > 0)
                break;
            // Catches up one line per connection, so two that ended during the same wait still
            // give two lines.
            for (; reported < server.Finished(); ++reported)
            {
                const std::vector<std::string> problems = server.Problems();
                std::cout << (problems.empty() ? "ok" : "problems:");
                for (const std::string& problem : problems)
                    std::cout << " [" << problem << "]";
                std::cout << std::endl;
            }
        }
    }
    catch (const std::exception& error)
    {
        std::cerr << "kelto-fakegameserver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
