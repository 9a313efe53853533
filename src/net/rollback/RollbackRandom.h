#pragma once
// The rollback core's one random generator, the C library's rand on a state of its own: the game
// side seeds it with the session, tests with a number of their own, and nothing else draws from
// it, so a seed replays the same numbers.

#include <cstdint>

namespace rollback {

void RollbackRandom_Seed(uint32_t seed);
// 0 to RAND_MAX, as rand answers.
int RollbackRandom_Next();

} // namespace rollback
