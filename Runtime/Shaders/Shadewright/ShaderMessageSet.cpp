/*
 * Holds compile messages in an ordered set, so the comparison below decides both the iteration
 * order and which message counts as a duplicate.
 */
#include "Runtime/Shaders/Shadewright/ShaderMessageSet.h"

#include <iterator>

// The runtime flag and messageDetails are not compared: adding the same text, line and warning
// flag again with another runtime flag keeps the flag of the first.
bool ShaderMessage::operator<(const ShaderMessage& o) const
{
    if (warning != o.warning)
        return warning < o.warning;
    if (file != o.file)
        return file < o.file;
    if (line != o.line)
        return line < o.line;
    if (platform != o.platform)
        return platform < o.platform;
    return message < o.message;
}

void ShaderMessageSet::Add(const std::string& text, int line, bool warning, bool runtime)
{
    ShaderMessage m;
    m.message = text;
    m.line = line;
    m.warning = warning ? 1 : 0;
    m.runtime = runtime ? 1 : 0;
    m_Messages.insert(std::move(m));
}

void ShaderMessageSet::ClearNonRuntime()
{
    // erase returns the iterator after the removed element, so the loop does not step from a dead
    // one.
    for (auto it = m_Messages.begin(); it != m_Messages.end();)
        it = it->runtime ? std::next(it) : m_Messages.erase(it);
}

bool ShaderMessageSet::HasErrors() const
{
    for (const ShaderMessage& m : m_Messages)
        if (!m.warning)
            return true;
    return false;
}

int ShaderMessageSet::Count(const std::string& text) const
{
    int n = 0;
    for (const ShaderMessage& m : m_Messages)
        n += m.message == text;
    return n;
}
