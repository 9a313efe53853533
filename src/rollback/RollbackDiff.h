#pragma once
// RollbackDiff: the readable report of how two saved states of one frame differ, written to the
// debug console: the first differing byte, the frames, the lengths, then every differing field
// and variable of each instance pair, named by instance number, object name and path
// ("varMap.stats.varMap.hp", "varMap.list[2]").
//
// A seen set of value slots keeps shared and cyclic values from being compared twice or forever;
// a slot seen on one side only reports the graph's structure as different.

#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/RValue.h"

using RollbackSeenSet = std::unordered_set<const void*>;

void RollbackState_Diff(RollbackSeenSet& seen, const uint8_t* base, int32_t baseLength, const uint8_t* rollback,
                        int32_t rollbackLength);

void RollbackDiff_Values(RollbackSeenSet& seen, int32_t instance, const char* name, const std::string& path,
                         const RValue& base, const RValue& rollback);
void RollbackDiff_Variables(RollbackSeenSet& seen, int32_t instance, const char* name, const std::string& path,
                            PTObjectBase* base, PTObjectBase* rollback);
