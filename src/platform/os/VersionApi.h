#pragma once

#include <cstdint>
#include <string>

// The running program's file and the version block a program file carries.
//
// The program embeds its version block (the 8-bit version-resource layout:
// a root "VS_VERSION_INFO" node with "StringFileInfo" string tables named by
// language and code page, and "VarFileInfo\Translation") in a section of its
// own file; these functions find and read that block in any program file by
// path. A file without one reports size 0.

// The full path of the running program (or of the module; only the program
// is supported). Returns the number of characters copied, without the
// terminating zero, truncated to Size - 1.
uint32_t GetModuleFileNameA(void* Module, char* Buffer, uint32_t Size);
// Tests run the window logic from a test program; this makes the window
// believe it runs from another file (settings and pattern files beside it).
// An empty name returns to the real one.
void OverrideModuleFileName(const std::string& FileName);

uint32_t GetFileVersionInfoSizeA(const char* FileName, uint32_t* Handle);
bool GetFileVersionInfoA(const char* FileName, uint32_t Handle, uint32_t Len, void* Data);
// SubBlock: "\" (the fixed part), "\VarFileInfo\Translation" or
// "\StringFileInfo\<8 hex digits>\<name>". On success Buffer points into Block.
bool VerQueryValueA(const void* Block, const char* SubBlock, void** Buffer, uint32_t* Len);
