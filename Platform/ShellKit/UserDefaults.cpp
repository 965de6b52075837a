/*
 * Holds preferences in memory and saves them as one property-list file. Look-ups try the stored
 * values first and the registered defaults second; only stored values mark the store dirty and
 * reach the file. m_Mutex guards the values, the defaults and the dirty flag, while m_WriteMutex
 * keeps whole saves in sequence. Where both are needed, m_WriteMutex is taken first.
 */
#include "Platform/ShellKit/UserDefaults.h"

#include "Platform/ShellKit/AtomicFile.h"
#include "Platform/ShellKit/PropertyList.h"
#include "Runtime/Core/Log/Log.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace ShellKit
{
namespace
{
std::unique_ptr<UserDefaults> s_Standard;
std::mutex s_StandardMutex;

// A missing file is a success with exists false, so a first run is not taken for damage.
bool ReadWholeFile(const std::string& path, std::string& text, bool& exists)
{
    struct stat info;
    exists = ::stat(path.c_str(), &info) == 0;
    if (!exists)
        return true;
    if (!S_ISREG(info.st_mode) || uint64_t(info.st_size) > kMaxPropertyListBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return bool(in) || in.eof();
}
} // namespace

UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path))
{
    if (!m_Path.empty())
        Load();
}

void UserDefaults::Load()
{
    std::string text;
    bool exists = false;
    std::string error = "unreadable or too large";
    PropertyValue values;
    // error already holds the text for a failed read; a failed parse replaces it.
    if (ReadWholeFile(m_Path, text, exists) && (!exists || ParsePropertyList(text, values, error)))
    {
        if (!exists)
            return;
        if (values.IsDictionary())
        {
            m_Values = std::move(values);
            return;
        }
        error = "the top level is not a dictionary";
    }
    const std::string aside = m_Path + ".corrupt";
    std::rename(m_Path.c_str(), aside.c_str());
    ErrorString(("Preferences file " + m_Path + " is damaged (" + error + "); kept as " + aside + ", starting empty").c_str());
}

UserDefaults& UserDefaults::Standard()
{
    std::lock_guard<std::mutex> lock(s_StandardMutex);
    if (!s_Standard)
        s_Standard = std::make_unique<UserDefaults>(std::string());
    return *s_Standard;
}

void UserDefaults::SetStandardPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_StandardMutex);
    auto next = std::make_unique<UserDefaults>(path);
    if (s_Standard)
    {
        // Synchronize locks m_Mutex itself, so it has to finish before the lock below is taken.
        s_Standard->Synchronize();
        // This guard must end before the assignment after the block, which destroys the old store
        // and its mutex.
        std::lock_guard<std::mutex> registered(s_Standard->m_Mutex);
        next->m_Registered = s_Standard->m_Registered;
    }
    s_Standard = std::move(next);
}

PropertyValue UserDefaults::ValueForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (const PropertyValue* value = m_Values.Find(key))
        return *value;
    if (const PropertyValue* value = m_Registered.Find(key))
        return *value;
    return PropertyValue();
}

void UserDefaults::SetValue(const std::string& key, PropertyValue value)
{
    // Handed on before locking, because RemoveObject takes the same non-recursive mutex.
    if (value.IsNone())
    {
        RemoveObject(key);
        return;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Storing an equal value leaves the store clean, so it causes no file write.
    const PropertyValue* old = m_Values.Find(key);
    if (old && *old == value)
        return;
    m_Values.Set(key, std::move(value));
    m_Dirty = true;
}

void UserDefaults::RemoveObject(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Values.Remove(key))
        m_Dirty = true;
}

std::vector<std::string> UserDefaults::AllKeys() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Values.Keys();
}

PropertyValue UserDefaults::DictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Starts from the defaults and lets stored values replace them: defaults {a: 1, b: 2} with
    // stored {b: 3} give {a: 1, b: 3}.
    PropertyValue merged = m_Registered;
    for (size_t i = 0; i < m_Values.Count(); ++i)
        merged.Set(m_Values.KeyAt(i), m_Values.At(i));
    return merged;
}

void UserDefaults::RegisterDefaults(const PropertyValue& dictionary)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Anything but a dictionary is ignored.
    for (size_t i = 0; i < dictionary.Count() && dictionary.IsDictionary(); ++i)
        m_Registered.Set(dictionary.KeyAt(i), dictionary.At(i));
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> writing(m_WriteMutex);
    std::string text;
    {
        // Only the conversion to text holds m_Mutex; look-ups and changes need not wait for the
        // disk.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Dirty || m_Path.empty())
            return true;
        text = WritePropertyList(m_Values);
        // Cleared before the write, so a change made during it sets the flag again and is saved by
        // the next call.
        m_Dirty = false;
    }
    std::string error;
    if (WriteFileAtomically(m_Path, text.data(), text.size(), error))
        return true;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Dirty = true;
    ErrorString(("Preferences could not be saved: " + error).c_str());
    return false;
}
} // namespace ShellKit
