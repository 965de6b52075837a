#pragma once
// The engine's command line. An option is written as '-' and its name,
// compared ignoring ASCII case; its values are the arguments that follow it up
// to the next one beginning with '-'. "-batchmode" and "-automated" say that
// no human drives the player.
//
// Thread safety: SetupArgv runs once on the main thread before other threads
// start; everything else only reads afterwards.

#include <string>
#include <vector>

// Stores the vector (borrowed: it must outlive every query; element 0 is the
// program path) and reads "batchmode" and "automated". count < 0 or a null
// vector store an empty command line.
void SetupArgv(int count, const char* const* vector);
int GetArgc();
const char* const* GetArgv();

// Some argument, the program path included, equals "-" + name.
bool HasArgument(const char* name);
// The values of the first occurrence of the option; empty when it is absent
// or directly followed by another option or by nothing.
std::vector<std::string> GetValuesForArgument(const char* name);
// The first value, or "".
std::string GetFirstValueForArgument(const char* name);

bool IsBatchmode();
bool IsAutomated();
// Neither "-batchmode" nor "-automated" was given.
bool IsHumanControllingUs();
