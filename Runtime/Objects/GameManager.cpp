#include "Runtime/Objects/GameManager.h"

#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/LevelGameManager.h"
#include "Runtime/Objects/ManagerContext.h"

KELTO_IMPLEMENT_OBJECT(GameManager)
KELTO_IMPLEMENT_OBJECT(LevelGameManager)
KELTO_IMPLEMENT_OBJECT(GlobalGameManager)

GameManager::~GameManager() { ClearManagerFromContext(*this); }

void GameManager::ManagerCleanup() {}
void GameManager::ManagerUpdate() {}

LevelGameManager::~LevelGameManager() = default;
const char* LevelGameManager::GetName() const { return GetClassName().c_str(); }

GlobalGameManager::~GlobalGameManager() = default;
const char* GlobalGameManager::GetName() const { return GetClassName().c_str(); }
