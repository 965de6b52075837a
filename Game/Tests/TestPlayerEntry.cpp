// kelto-game-test-player: the player with the game's image and the test
// kit's script classes in it, for the game's test scenes.
#include "Game/Tests/TestKitClasses.h"

#include "Classes/PlayerMain.h"

#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Objects/UserAuthorization.h"

#include "Platform/Aotrun/InternalCall.h"

namespace
{
// The test scenes' way to file a user-authorization request: nothing in the
// engine's scripting API files one.
void RequestUserAuthorization(int32_t mode) { GetUserAuthorizationState().requestedModes = mode; }
} // namespace

int main(int argc, char** argv)
{
    SetGameImageRegistration(&Game::Tests::RegisterGameImageWithTestKit);
    Aotrun::AddInternalCall("Game.Tests.AuthorizationRequester::Internal_Request(System.Int32)",
                            &RequestUserAuthorization);
    return KeltoPlayerMain(argc, argv);
}
