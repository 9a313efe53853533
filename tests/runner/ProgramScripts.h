#pragma once
// The loader tests' own compiled scripts: the build step numbers them into this program's
// compiled-code table and manifest, from which the tests pack their data file.

extern int g_programSetupRuns;
extern int g_programSteps;
