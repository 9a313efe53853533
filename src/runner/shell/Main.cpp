// The runner program: the entry point hands the process to the start-up sequence, which loads
// the game data file, opens the window and runs frames until the game ends or the window
// closes.

#include "runner/shell/Startup.h"

int main(int argc, char** argv)
{
    return Runner_Main(argc, argv);
}
