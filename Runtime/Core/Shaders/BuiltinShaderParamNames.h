#pragma once
// The graphics layer's built-in shader parameter names: 118 vectors, 15
// matrices and 14 texture environments, each known by its position in its
// list (the device keeps the current values in tables of those sizes). Some
// older names are accepted as alternatives of a vector or matrix position.
// Names match exactly (case-sensitive).
//
// Main thread only: InitializeBuiltinParamNames runs before the first
// property name is registered, ReleaseBuiltinParamNames at shutdown.

enum
{
    kBuiltinVectorParamCount = 118,
    kBuiltinMatrixParamCount = 15,
    kBuiltinTextureParamCount = 14,
};

// Builds the lookup lists; calling it again does nothing.
void InitializeBuiltinParamNames();
void ReleaseBuiltinParamNames();

// True and the position in the list when name is in it (alternative names
// give the position they stand for). The lists are built on demand.
bool FindBuiltinVectorParam(const char* name, int& index);
bool FindBuiltinMatrixParam(const char* name, int& index);
bool FindBuiltinTextureParam(const char* name, int& index);

// The list's name at index; null for an index outside the list.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTextureParamName(int index);
