/*
 * Keeps connected controllers in two parallel lists: one shares ownership and keeps the objects
 * alive, the other holds the bare pointers handed to callers. Connecting and disconnecting change
 * both, so their order stays the same.
 */
#include "Platform/ShellKit/GameController.h"

#include <algorithm>

namespace ShellKit
{
namespace
{
std::vector<std::shared_ptr<GameController>> s_Owned;
std::vector<GameController*> s_Controllers;
} // namespace

const std::vector<GameController*>& GameController::Controllers()
{
    return s_Controllers;
}

void GameController::Connect(std::shared_ptr<GameController> controller)
{
    if (!controller)
        return;
    // Take the pointer first; the move below empties controller.
    s_Controllers.push_back(controller.get());
    s_Owned.push_back(std::move(controller));
}

void GameController::Disconnect(GameController* controller)
{
    s_Controllers.erase(std::remove(s_Controllers.begin(), s_Controllers.end(), controller), s_Controllers.end());
    s_Owned.erase(std::remove_if(s_Owned.begin(), s_Owned.end(), [controller](const auto& c) { return c.get() == controller; }),
                  s_Owned.end());
}

void GameController::DisconnectAll()
{
    s_Controllers.clear();
    s_Owned.clear();
}

void GameController::PressPause()
{
    // Called through a copy, so the handler may replace or clear pauseHandler while running.
    const auto handler = pauseHandler;
    if (handler)
        handler(*this);
}
} // namespace ShellKit
