/*
 * Holds EditorExtension's out-of-line parts: the defaulted destructor and the object macro.
 */
#include "Runtime/Objects/EditorExtension.h"

EditorExtension::~EditorExtension() = default;

KELTO_IMPLEMENT_OBJECT(EditorExtension)
