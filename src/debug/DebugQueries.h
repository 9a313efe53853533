#pragma once
// DebugQueries: the payloads of the debugger's read commands: status with memory, frame rate,
// messages and console text; structs and arrays by handle; data-structure contents and writes;
// buffer pages; the picked instance. Each reads its arguments from the request in order, so the
// sub-commands of a batch follow each other without separators, and each stops where its
// request runs out, its answer as far as written.

#include <cstdint>

class DebugAnswer;
class DebugRequest;
class ptSocket;
struct VMExecContext;

// Buffer pages are this many bytes.
constexpr int32_t kDebugBufferPage = 1024;

void Debug_ReadCommand(uint32_t sub, DebugAnswer& out, DebugRequest& in);

void Debug_WriteStatus(DebugAnswer& out, DebugRequest& in);
void Debug_WriteInstances(DebugAnswer& out, DebugRequest& in);
void Debug_WriteOverviewCommand(DebugAnswer& out, DebugRequest& in);
void Debug_WriteTexturePixels(DebugAnswer& out, DebugRequest& in);
void Debug_WriteStructs(DebugAnswer& out, DebugRequest& in);
void Debug_WriteArrays(DebugAnswer& out, DebugRequest& in);
void Debug_WriteDsContentsList(DebugAnswer& out, DebugRequest& in);
void Debug_SetDsEntryCommand(DebugAnswer& out, DebugRequest& in);
void Debug_WriteBufferPages(DebugAnswer& out, DebugRequest& in);
// The page of a buffer of size bytes: its start and byte count.
void Debug_BufferPage(int32_t size, uint32_t page, int32_t* start, int32_t* count);

// Where execution stands for a step command: the line of the running code's position, its source
// text and the summed call depth of every running context; -1, null and 0 when none runs.
void Debug_StepPosition(int32_t* line, const char** code, uint32_t* depth);
// The same for the instruction at position of context (the one about to run).
void Debug_PositionOf(const VMExecContext* context, int32_t position, int32_t* line, const char** code,
                      uint32_t* depth);
