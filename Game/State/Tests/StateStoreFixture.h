#pragma once
// GameState over a save store of its own (the save store fixture's fresh
// home, a development build), every GameState field back at its default and
// a new profile in `profile`; the test sets the device generation, the
// layout and the local clock, and reads the resource paths asked for (no
// resource exists). Random draws are uniform and seeded.

#include "Game/DataIO/Tests/SaveStoreFixture.h"
#include "Game/State/GameState.h"

#include "Platform/Aotrun/System/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace StateTest
{
using State = Game::GameState::StaticFields;

class StateStoreTest : public DataIOTest::SaveStoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static State& S() { return Game::GameState::Statics(); }
    // Every field at its default, a new profile.
    static void ResetState();
    static void SetGeneration(int32_t generation);
    static void SetTabletLayout(bool tablet);
    // Now, on the local clock.
    static void SetNow(System::DateTime now);
    // Every path Resources.Load was asked for, in order.
    static std::vector<std::string>& LoadedPaths();

    // The store's text under key, or "(none)".
    static std::string Stored(const char* key);
    static bool InStore(const char* key);
    // Lines logged since the last Restart or ForgetLog that contain text.
    static size_t CountLoggedWith(const std::string& text);
    // The save file of this (development) build, and the text of key's value
    // in it ("(none)" without the key or the file).
    bool FileExists() const;
    std::string FileValue(const char* key) const;
};

std::vector<int32_t> Values(const Aotrun::Ref<Aotrun::Array<int32_t>>& array);
} // namespace StateTest
