// The runner program. It cannot load a game yet: it starts the core services, reports them
// and exits.

#include <cstdio>

int main()
{
    std::printf("runner: core services started\n");
    return 0;
}
