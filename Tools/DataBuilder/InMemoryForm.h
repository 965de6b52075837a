#pragma once
// An object's stream in the in-memory form (references as instance IDs), as
// the data builder fills objects from descriptions and as tests and fuzz
// targets write and read single objects.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <vector>

std::vector<uint8_t> WriteInMemoryForm(Object& object);
// Reads the stream into the object; false when the routine does not consume
// exactly the bytes or the reader met an error (a read past the end).
bool ReadInMemoryForm(Object& object, const std::vector<uint8_t>& bytes);
