#pragma once
// The errors and warnings of one shader compilation. An equal message is kept
// once; messages sort errors first, then by the second further text, line,
// platform and text.
//
// Main thread only.

#include <cstdint>
#include <set>
#include <string>

struct ShaderMessage
{
    std::string message;
    std::string messageDetails;  // always empty here
    std::string file;            // always empty here; takes part in the order
    int32_t platform = -1;       // -1: every platform
    int32_t line = -1;           // -1: the shader as a whole
    uint8_t warning = 0;         // 0 error, 1 warning
    uint8_t runtime = 0;         // 1: survives a recompilation

    bool operator<(const ShaderMessage& o) const;
};

class ShaderMessageSet
{
public:
    using Set = std::set<ShaderMessage>;

    // Inserts (text, line, warning, runtime) with platform -1; an equal message
    // already held leaves the set unchanged.
    void Add(const std::string& text, int line, bool warning, bool runtime);
    // Erases the messages whose run-time flag is 0.
    void ClearNonRuntime();
    bool HasErrors() const;
    // How many held messages have exactly this text.
    int Count(const std::string& text) const;

    const Set& GetMessages() const { return m_Messages; }
    bool empty() const { return m_Messages.empty(); }
    size_t size() const { return m_Messages.size(); }

private:
    Set m_Messages;
};
