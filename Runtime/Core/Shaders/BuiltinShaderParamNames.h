#pragma once
// The graphics layer's built-in shader parameter names, each known by its
// position in its list (the device keeps the current values in tables of
// those sizes): 118 vectors, 15 matrices and 14 texture environments, which
// property ids can address, and the per-draw instance values (15 matrices and
// one vector) that programs bind by name only. Some older names are accepted
// as alternatives of a vector or matrix position. Names match exactly
// (case-sensitive).
//
// Main thread only: InitBuiltinParamNames runs before the first property name
// is registered, CleanupBuiltinParamNames at shutdown.

enum
{
    kBuiltinVectorParamCount = 118,
    kBuiltinMatrixParamCount = 15,
    kBuiltinTexEnvParamCount = 14,
    kBuiltinInstanceMatrixParamCount = 15,
    kBuiltinInstanceVectorParamCount = 1,
};

// Builds the five lookup lists; calling it again does nothing.
void InitBuiltinParamNames();
void CleanupBuiltinParamNames();

// True and the position in the list when name is in it (alternative names
// give the position they stand for); false leaves index unchanged. The lists
// are built on demand.
bool IsBuiltinVectorParam(const char* name, int& index);
bool IsBuiltinMatrixParam(const char* name, int& index);
bool IsBuiltinTexEnvParam(const char* name, int& index);
bool IsBuiltinInstanceMatrixParam(const char* name, int& index);
bool IsBuiltinInstanceVectorParam(const char* name, int& index);

// The list's name at index; null for an index outside the list.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);
const char* GetBuiltinInstanceMatrixParamName(int index);
const char* GetBuiltinInstanceVectorParamName(int index);
