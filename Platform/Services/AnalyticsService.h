#pragma once
// AnalyticsService: a fake of the analytics service. It sends nothing: each
// call becomes one JSON line appended to its log file (a session start, an
// event with its parameters and timed flag, the two session-report
// switches), flushed at once, so tests and runs read what the game logged.
// An empty path keeps the lines in memory only.
//
//   {"call":"startSession","key":"...","crashReporting":false}
//   {"call":"logEvent","event":"...","parameters":{"k":"v"},"timed":false}
//   {"call":"sessionReportsOnClose","value":true}
//   {"call":"sessionReportsOnPause","value":true}
//
// Thread: main thread only.

#include <string>
#include <utility>
#include <vector>

namespace Services
{
class AnalyticsService
{
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    explicit AnalyticsService(std::string logPath) : m_LogPath(std::move(logPath)) {}

    void StartSession(const std::string& key, bool crashReporting);
    void LogEvent(const std::string& name, const Parameters& parameters, bool timed);
    void SetSessionReportsOnClose(bool value);
    void SetSessionReportsOnPause(bool value);

    // Every line written, in order.
    const std::vector<std::string>& GetLines() const { return m_Lines; }
    const std::string& GetLogPath() const { return m_LogPath; }

private:
    void Write(std::string line);

    std::string m_LogPath;
    std::vector<std::string> m_Lines;
};

// text as a JSON string literal, quotes included.
std::string QuoteJson(const std::string& text);
} // namespace Services
