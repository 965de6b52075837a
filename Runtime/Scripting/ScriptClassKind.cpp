/*
 * Tells usable script class kinds from the rest and words the reason for an unusable one; both
 * functions take a plain int32_t, so a value outside the enum is possible and counts as invalid,
 * with no text.
 */
#include "Runtime/Scripting/ScriptClassKind.h"

bool IsValidScriptClassKind(int32_t kind) { return kind == ScriptBehaviourClass || kind == ScriptableObjectClass; }

std::string GetScriptClassKindMessage(int32_t kind, const std::string& className)
{
    // The conditional makes a temporary string, which the const reference keeps alive until the
    // function returns.
    const std::string& name = className.empty() ? std::string("Unknown") : className;
    switch (kind)
    {
    case ClassNotInitialized:
        return "The class named '" + name + "' is not yet initialized!";
    case ClassNotDerived:
        return "The class named '" + name + "' is not derived from ScriptBehaviour or ScriptableObject!";
    case ClassDoesNotExist:
        return "The class named '" + name + "' does not exist!";
    case ClassIsAbstract:
        return "The class named '" + name + "' is abstract. The script class can't be abstract!";
    case ClassIsInterface:
        return "The class named '" + name + "' is an interface. The script can't be an interface!";
    case ClassIsGeneric:
        return "The class named '" + name + "' is generic. Generic ScriptBehaviours are not supported!";
    case ScriptMissing:
        return "The referenced script on this Behaviour is missing!";
    default:
        return std::string();
    }
}
