/*
 * Holds the out-of-line destructor and object macro for GlobalGameManager.
 */
#include "Runtime/Objects/GlobalGameManager.h"

GlobalGameManager::~GlobalGameManager() = default;

KELTO_IMPLEMENT_OBJECT(GlobalGameManager)
