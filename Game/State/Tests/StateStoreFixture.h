#pragma once
// GameState over a save store of its own (the save store fixture's fresh
// home, a development build), every GameState field back at its default and
// a new profile in `profile`; the test sets the device generation, the
// layout and the local clock, and reads the resource paths asked for (no
// resource exists). Random draws are uniform and seeded.

#include "Game/DataIO/Tests/SaveStoreFixture.h"
#include "Game/State/GameState.h"

#include "Platform/Aotrun/Handle.h"
#include "Platform/Aotrun/System/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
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
    // Every path Resources.Load was asked for, in order, and the full name
    // of the type asked with each.
    static std::vector<std::string>& LoadedPaths();
    static std::vector<std::string>& LoadedTypes();
    // Gives a member (of the game data, say) another value until the test
    // ends.
    template<class T>
    void Replace(Aotrun::Ref<T>& member, std::type_identity_t<Aotrun::Ref<T>> value)
    {
        auto before = std::make_shared<Aotrun::Handle<T>>(member);
        m_Restores.push_back([&member, before] { member = before->Get(); });
        member = value;
    }

    // The store's text under key, or "(none)".
    static std::string Stored(const char* key);
    static bool InStore(const char* key);
    // Lines logged since the last Restart or ForgetLog that contain text.
    static size_t CountLoggedWith(const std::string& text);
    // The save file of this (development) build, and the text of key's value
    // in it ("(none)" without the key or the file).
    bool FileExists() const;
    std::string FileValue(const char* key) const;

private:
    std::vector<std::function<void()>> m_Restores;
};

std::vector<int32_t> Values(const Aotrun::Ref<Aotrun::Array<int32_t>>& array);
} // namespace StateTest
