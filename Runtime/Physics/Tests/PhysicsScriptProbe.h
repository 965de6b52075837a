#pragma once
// A stand-in for a script behaviour in the physics tests: one generic
// handler takes every script message the probe's "methods" name and records
// it, with a float argument when the message has one; an optional action
// runs inside the handler (a script deactivating its object, say).

#include "Runtime/Objects/Component.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class PhysicsScriptProbe : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(PhysicsScriptProbe, Component, 4040, false)
    PhysicsScriptProbe(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

    struct Call
    {
        std::string message;
        float value = 0;
        const void* argument = nullptr;
    };
    std::set<std::string> methods;
    std::vector<Call> calls;
    std::function<void(PhysicsScriptProbe&, const Call&)> action;
};

// Before the class list runs (the test engine's start).
void RegisterPhysicsScriptProbe();
