#pragma once
// Bundle: a folder of application resources with an information property
// list ("Info.plist" in the folder). The main bundle is the application's
// folder (the one holding "Data"); system framework bundles exist only as
// the device profile says (the Metal framework never does here).
//
// Threads: main thread for SetMainPath; the rest may be called from any
// thread once the bundle is made.

#include "Platform/ShellKit/PropertyValue.h"

#include <memory>
#include <string>

namespace ShellKit
{
class Bundle
{
public:
    // Reads path/Info.plist when present; a damaged one is logged and read
    // as empty.
    explicit Bundle(std::string path);

    static Bundle& Main();
    static void SetMainPath(const std::string& path);
    // A bundle for a system framework path such as
    // "/System/Library/Frameworks/GameController.framework"; null when the
    // device profile has no such framework. Owned by the kit.
    static Bundle* ForSystemFramework(const std::string& path);

    const std::string& GetPath() const { return m_Path; }
    const PropertyValue& GetInfoDictionary() const { return m_Info; }
    // Null when the key is absent.
    const PropertyValue* ObjectForInfoKey(const std::string& key) const { return m_Info.Find(key); }
    std::string GetIdentifier() const;
    // path/name.type when that file exists, else empty.
    std::string PathForResource(const std::string& name, const std::string& type) const;

private:
    std::string m_Path;
    PropertyValue m_Info = PropertyValue::MakeDictionary();
};
} // namespace ShellKit
