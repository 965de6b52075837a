#pragma once
// A save store started afresh in a folder of its own: the player's home
// (Application.persistentDataPath) is a new temporary folder, the platform
// is 8, and each Restart re-runs the store's initialisation as a new run of
// the game would (reading the current file), in a development or release
// build.

#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DataIOTest
{
using ByteList = std::vector<uint8_t>;

inline Aotrun::Ref<System::String> S(const std::string& text) { return System::String::New(text); }
// The text, or "(null)".
inline std::string Text(const Aotrun::Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string("(null)");
}
inline ByteList BytesOf(const std::string& text) { return ByteList(text.begin(), text.end()); }

class SaveStoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new run: the settings and the store initialised again.
    void Restart(bool development);

    std::string Home() const { return m_Home; }
    std::string InHome(const std::string& name) const { return m_Home + "/" + name; }
    // The current version's file name in the given build.
    static std::string CurrentFile(bool development);

    static void WriteFile(const std::string& path, const ByteList& bytes);
    static ByteList ReadFile(const std::string& path);
    static bool Exists(const std::string& path);
    std::vector<std::string> FilesInHome() const;

    // Lines logged at a level (0 log, 1 warning, 2 error) since the last
    // Restart or ForgetLog.
    static size_t CountLogged(int32_t level);
    static void ForgetLog();

private:
    std::string m_Home;
};
} // namespace DataIOTest
