/*
 * Clears a manager's context slots in the base destructor, after derived destructors have
 * finished.
 */
#include "Runtime/Objects/GameManager.h"

#include "Runtime/Objects/ManagerContext.h"

GameManager::~GameManager() { ClearManagerFromContext(this); }

KELTO_IMPLEMENT_OBJECT(GameManager)
