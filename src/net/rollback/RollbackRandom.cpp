#include "net/rollback/RollbackRandom.h"

#include <cstdlib>

namespace rollback {
namespace {

unsigned s_state = 1; // rand's own start

} // namespace

void RollbackRandom_Seed(uint32_t seed)
{
    s_state = seed;
}

int RollbackRandom_Next()
{
    return rand_r(&s_state);
}

} // namespace rollback
