#pragma once
// The sequence a script value names, as the sequence and layer built-ins take it.

struct RValue;
class CSequence;

// A struct value of the sequence kind gives itself, a string the sequence of exactly that name
// (case counts), any other value the sequence at that index; null when there is none.
CSequence* Sequence_FromArgument(const RValue& value);
