#pragma once
// DebugGameData: the debugger's view of the game's code: the game data answer and the bytecode
// listing, one text line per instruction (the line tables and line maps it reads are
// runner/data/DebugLineMap.h's). The listing never reads past the code's end.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/data/DebugLineMap.h"

// The debugger's string constants, published while one of its programs runs; null: none.
void Debug_SetProgramStrings(const std::vector<std::string>* strings);
const std::vector<std::string>* Debug_ProgramStrings();

// One listing line for the instruction at offset, with its newline; the next offset. An
// instruction whose operand would pass length lists the bytes that are there and ends the walk
// (next offset = length).
int32_t Debug_Disassemble(const uint8_t* code, int32_t length, int32_t offset, std::string* line);
// The whole code, line after line.
std::string Debug_DisassembleCode(const uint8_t* code, int32_t length);
const char* Debug_TypeSuffix(uint32_t type);

class ptSocket;
// Command 2: the game data answer, its sections opened by their tags: version, code objects,
// objects and their events, scripts, built-in function and named variable names, room creation
// code, timelines.
void Debug_SendGameData(ptSocket* socket);
