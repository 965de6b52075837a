/*
 * Stores the service table by value, so setting it replaces every entry at once.
 */
#include "Runtime/Managers/PlayerServices.h"

namespace
{
PlayerServices s_Services;
} // namespace

const PlayerServices& GetPlayerServices() { return s_Services; }

void SetPlayerServices(const PlayerServices& services) { s_Services = services; }

ScopedPlayerServices::ScopedPlayerServices(const PlayerServices& services) : m_Previous(s_Services)
{
    s_Services = services;
}

// Nested scopes must end in reverse order, or an older table comes back.
ScopedPlayerServices::~ScopedPlayerServices() { s_Services = m_Previous; }
