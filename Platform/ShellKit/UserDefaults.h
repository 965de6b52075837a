#pragma once
// UserDefaults: the application's typed key-value preferences store. Values
// are PropertyValues (integers keep their 64 bits, reals, strings, booleans,
// data, arrays, dictionaries). The store lives in memory and is written out
// as one property-list file by Synchronize, through a temporary file renamed
// into place: a crash during the write leaves the previous file intact.
//
// Registered defaults (RegisterDefaults) answer look-ups for keys the store
// does not hold; they are never written to the file and are not listed.
//
// Threads: every method may be called from any thread.

#include "Platform/ShellKit/PropertyValue.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ShellKit
{
class UserDefaults
{
public:
    // Reads path when it exists. A file that cannot be parsed is logged,
    // moved aside to path + ".corrupt" (so nothing is lost) and the store
    // starts empty. An empty path keeps the store in memory only.
    explicit UserDefaults(std::string path);

    // The standard store, at the path set last (in memory only until then).
    static UserDefaults& Standard();
    // Replaces the standard store by one at path (the old one is synchronized
    // first; its registered defaults carry over). Main thread, while no other
    // thread uses the standard store.
    static void SetStandardPath(const std::string& path);

    const std::string& GetPath() const { return m_Path; }

    // A copy of the value under key (the registered default when the store
    // has none); a None value when neither has it.
    PropertyValue ValueForKey(const std::string& key) const;
    bool HasValue(const std::string& key) const { return !ValueForKey(key).IsNone(); }

    // A None value removes the key.
    void SetValue(const std::string& key, PropertyValue value);
    void SetInteger(const std::string& key, int64_t value) { SetValue(key, PropertyValue(value)); }
    void SetReal(const std::string& key, double value) { SetValue(key, PropertyValue(value)); }
    void SetBool(const std::string& key, bool value) { SetValue(key, PropertyValue(value)); }
    void SetString(const std::string& key, const std::string& value) { SetValue(key, PropertyValue(value)); }
    void RemoveObject(const std::string& key);

    // The keys the store holds, in insertion order (registered defaults are
    // not listed).
    std::vector<std::string> AllKeys() const;
    // The store's values merged over the registered defaults.
    PropertyValue DictionaryRepresentation() const;

    void RegisterDefaults(const PropertyValue& dictionary);

    // Writes the file when anything changed since the last write. false (and
    // a logged error) when it cannot be written; the change stays pending.
    bool Synchronize();

private:
    void Load();

    std::string m_Path;
    mutable std::mutex m_Mutex;
    std::mutex m_WriteMutex; // one writer at a time, so files land in order
    PropertyValue m_Values = PropertyValue::MakeDictionary();
    PropertyValue m_Registered = PropertyValue::MakeDictionary();
    bool m_Dirty = false;
};
} // namespace ShellKit
