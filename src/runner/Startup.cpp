/*
 * Runs the load steps in order and turns the first failure into exit code 1, skipping the steps
 * after it.
 */
#include "runner/Startup.h"

#include "core/Console.h"
#include "runner/GameData.h"

int Startup_LoadGame()
{
    if (!RunnerLoadGame()) return 1;
    const DataImage& image = GameData_Image();
    // The short-circuit keeps the main pass from running after a failed header pass.
    if (!ReadChunkHeaders(image.base, image.size) || !LoadGameData()) {
        g_DebugConsole->Output("Failed to load the game\n");
        return 1;
    }
    if (!PrepareGame()) return 1;
    g_RunnerLogConsole->Output("Run_Start\n");
    return 0;
}
