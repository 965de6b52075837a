/*
 * Turns each analytics call into one line of JSON by hand, with QuoteJson() escaping the text that
 * callers supply. The lines all pass through Write(), which appends them to the log file, if there
 * is a path, and keeps them in memory.
 */
#include "Platform/Services/AnalyticsService.h"

#include "Runtime/Core/Log/Log.h"

#include <cstdio>

namespace Services
{
std::string QuoteJson(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and get escaped as
    // control characters.
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            }
            else
                out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void AnalyticsService::StartSession(const std::string& key, bool crashReporting)
{
    Write("{\"call\":\"startSession\",\"key\":" + QuoteJson(key) +
          ",\"crashReporting\":" + (crashReporting ? "true" : "false") + "}");
}

void AnalyticsService::LogEvent(const std::string& name, const Parameters& parameters, bool timed)
{
    std::string line = "{\"call\":\"logEvent\",\"event\":" + QuoteJson(name) + ",\"parameters\":{";
    // Parameters keep their order, and a repeated name is written again.
    for (size_t i = 0; i < parameters.size(); ++i)
        line += (i ? "," : "") + QuoteJson(parameters[i].first) + ":" + QuoteJson(parameters[i].second);
    Write(line + "},\"timed\":" + (timed ? "true" : "false") + "}");
}

void AnalyticsService::SetSessionReportsOnClose(bool value)
{
    Write(std::string("{\"call\":\"sessionReportsOnClose\",\"value\":") + (value ? "true" : "false") + "}");
}

void AnalyticsService::SetSessionReportsOnPause(bool value)
{
    Write(std::string("{\"call\":\"sessionReportsOnPause\",\"value\":") + (value ? "true" : "false") + "}");
}

void AnalyticsService::Write(std::string line)
{
    // An append-only log: a line is whole once flushed, and nothing earlier
    // is rewritten, so a crash loses at most the line being written.
    if (!m_LogPath.empty())
    {
        // Opened and closed for each line, as closing is what flushes it. A failure is logged, but
        // the line still reaches m_Lines.
        if (FILE* file = std::fopen(m_LogPath.c_str(), "a"))
        {
            std::fputs((line + "\n").c_str(), file);
            std::fclose(file);
        }
        else
            ErrorString("Analytics: cannot write " + m_LogPath);
    }
    m_Lines.push_back(std::move(line));
}
} // namespace Services
