#pragma once
// Small helpers on C strings and engine strings: comparison, number and text
// conversion, printf-style formatting, hexadecimal encoding and packed
// engine version numbers.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// The first strlen(prefix) bytes of text equal prefix; "" always matches.
bool StartsWith(const char* text, const char* prefix);
// Byte comparison after mapping 'A'-'Z' to 'a'-'z' only. The result is the
// difference of the first differing bytes read as signed 8-bit values.
int CompareIgnoreCase(const char* a, const char* b);
int CompareStrings(const char* a, const char* b);

int64_t StringToInt(const char* text);
std::string IntToString(int32_t value);
// Sign, digits, optional '.' and digits; no exponent, no blanks. consumed (may
// be null) receives the characters used.
float SimpleStringToFloat(const char* text, int* consumed = nullptr);

// printf into a 10240-byte buffer: results longer than 10239 characters are cut.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringVA(const char* format, va_list args);
// The whole formatted text, however long (FormatStringVA stops at its buffer).
std::string FormatStringWholeVA(const char* format, va_list args);
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list args);

std::string BytesToHexString(const void* bytes, size_t count);
// Reads 2*count characters; nothing is validated (see the character mapping).
void HexStringToBytes(const char* text, size_t count, void* outBytes);

std::string ConcatStrings(const char* a, const char* b);
std::string ConcatStrings(const std::string& a, const char* b);

// The readable form of a mangled C++ name: a symbol ("_ZN4Game5SpawnEv") or a
// type name as typeid gives it ("N4Game7SpawnerE"). False, leaving result
// alone, when name is null or not such a name.
bool TryDemangle(const char* name, std::string& result);
// name demangled, or name itself when it is not a mangled name ("" for null).
std::string Demangle(const char* name);

// Packs an engine version text such as "3.8.2p3" into one comparable number:
// major (two BCD digits), minor, fix, release type, three revision digits.
uint32_t ParseVersionString(const char* text);
