#pragma once
// A text dump of loaded sequences, lists in the order the objects hold them, for comparing a
// load with a golden text.

#include <string>

class CSequence;

std::string SequenceDump(const CSequence* sequence);
