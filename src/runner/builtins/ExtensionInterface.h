#pragma once
// ExtensionInterface: the runner interface table that native extensions receive
// (asset/RunnerInterfaceTable.h), and the slot functions that exist only for extensions.
//
// The buffer slots take the main lock, so extension threads may use them while the game runs;
// the map slots take "DsMutex". The others take no lock of their own.

#include <cstddef>
#include <cstdint>

class Mutex;
struct PTRunnerInterface;
struct RValue;

// Fills every slot: slot 31 null, slots 54 and 55 data addresses, the rest functions; slot 2 is
// the shell's message box, which is above this layer.
void RunnerInterface_Fill(PTRunnerInterface* table, void (*showMessageBox)(const char* text));

// printf onto the output console through a block of exactly the size needed.
void RunnerInterface_OutputPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A real gives its double directly; every other kind goes through the conversion.
double RunnerInterface_ValueToReal(const RValue* value);
// Releases what the value owns; it becomes undefined with payload 0 and flags 0.
void RunnerInterface_ValueFree(RValue* value);
// The result becomes a new array of the count doubles, in order.
void RunnerInterface_MakeRealArray(RValue* result, int32_t count, const double* reals);

// Locks from the runner's allocator; the name is only a label. Null is ignored.
Mutex* RunnerInterface_MutexCreate(const char* name);
void RunnerInterface_MutexDestroy(Mutex* lock);
bool RunnerInterface_MutexLock(Mutex* lock);
void RunnerInterface_MutexUnlock(Mutex* lock);

// Under "DsMutex": false when the key is present or there is no such map.
bool RunnerInterface_DsMapAddInt64(int32_t map, const char* key, int64_t value);
void RunnerInterface_DsMapDestroy(int32_t map);

// Under the main lock: a copy of the buffer's whole content in a block from PTAlloc (null and 0
// for an empty buffer); false for no such buffer.
bool RunnerInterface_BufferGetContent(int32_t buffer, void** data, uint32_t* size);
// Under the main lock: copies size bytes into the buffer at offset; the copy's result, or -1 for
// no such buffer.
int32_t RunnerInterface_BufferSetContent(int32_t buffer, int32_t offset, const void* data, int32_t size, bool grow,
                                         bool wrap);

// Base64 of the data into out; false when out (outSize bytes) cannot take it with room to spare.
bool RunnerInterface_Base64Encode(const void* data, size_t length, char* out, size_t outSize);

// Structs: a new empty plain struct, and members added or overwritten (member flags 0); the
// adders do nothing for a value that holds no object or a null name.
void RunnerInterface_StructCreate(RValue* result);
void RunnerInterface_StructAddBool(RValue* object, const char* name, bool value);
void RunnerInterface_StructAddReal(RValue* object, const char* name, double value);
void RunnerInterface_StructAddInt32(RValue* object, const char* name, int32_t value);
void RunnerInterface_StructAddInt64(RValue* object, const char* name, int64_t value);
void RunnerInterface_StructAddValue(RValue* object, const char* name, const RValue* value);
void RunnerInterface_StructAddString(RValue* object, const char* name, const char* text);
// The member in place, or null when the struct has none of that name.
RValue* RunnerInterface_StructGetMember(RValue* object, const char* name);
// Stores up to *count member names (runner-owned texts) in names, member-table order, sets *count
// to the number stored and returns the struct's member count. Null names and count: the count
// only.
int32_t RunnerInterface_StructGetKeys(RValue* object, const char** names, int32_t* count);
// The argument when it holds a struct; otherwise raises the running built-in's struct-type error.
RValue* RunnerInterface_GetStructArgument(RValue* args, int index);

// The allow-lists: a read folder entry covering the path; the write list matching it; a read
// entry added without looking for duplicates.
bool RunnerInterface_ReadPathAllowedUnder(const char* path);
bool RunnerInterface_WritePathAllowed(const char* path);
void RunnerInterface_AddReadPath(const char* path, bool folder);
// The save folder with its trailing separator.
const char* RunnerInterface_GetSaveDirectory();
