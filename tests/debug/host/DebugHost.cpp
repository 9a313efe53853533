// The debug host: the runner with a debug server started before the game, for tests that attach
// a debugger to a packed game. The port comes from TWL_DEBUG_HOST_PORT (0 or unset: any free
// one); the port taken is written as "debug host port <n>" on standard output. The console lines
// are captured for the debugger from the start.

#include <cstdio>
#include <cstdlib>

#include "debug/DebugLink.h"
#include "runner/shell/Startup.h"

int main(int argc, char** argv)
{
    Runner_PrepareProcess();
    const char* port = std::getenv("TWL_DEBUG_HOST_PORT");
    if (!DebugLink_Start(port != nullptr ? std::atoi(port) : 0)) {
        std::fprintf(stderr, "debug host: no debug server could listen\n");
        return 3;
    }
    DebugLink_SetConsoleCapture(true);
    std::printf("debug host port %d\n", DebugLink_Port());
    std::fflush(stdout);
    return Runner_Main(argc, argv);
}
