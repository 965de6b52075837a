#pragma once
// Inside the object model's message code (and its tests): collecting the
// registered identifiers by name.

#include "Runtime/Objects/MessageIdentifier.h"

#include <map>
#include <string>

// The identifiers whose kDontNumber bit equals dontNumber (false: the ones
// the message table numbers), by name in byte-wise order, each a copy of the
// first definition of that name. A later definition with another parameter
// type or script parameter class, or other options, logs a conflict; the
// first one stays.
std::map<std::string, MessageIdentifier> CollectMessageIdentifiers(bool dontNumber);
