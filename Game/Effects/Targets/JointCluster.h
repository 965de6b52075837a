#pragma once
// Game.JointCluster: holds the bodies of its object's descendants to its own
// body with fixed joints (when attachChildren is set), its own body held in
// the z = const plane with rotation frozen, and lets everything fall apart
// breakTime seconds of scaled time after start: each body of the hierarchy
// turns free and becomes a root object, and the cluster's own object (with
// its joints) is destroyed. A catcher breaks it earlier. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class JointCluster : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(JointCluster, KeltoEngine::ScriptBehaviour)

    // Seconds after start at which the cluster falls apart (3).
    KELTO_FIELD(public, float, breakTime);
    KELTO_FIELD(public, float, age);
    // Whether the joints are made at start.
    KELTO_FIELD(public, bool, attachChildren);

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
