#pragma once
// The names (and argument counts) of the built-ins that other platforms provide and this one
// answers with a shared stub, in registration runs.

#include <cstdint>

struct PlatformStubName {
    const char* name;
    int32_t argumentCount; // -1: any number
};

extern const PlatformStubName kZeroNotificationsAchievements[25];
extern const PlatformStubName kZeroClickables[7];
extern const PlatformStubName kZeroLoginStatus[1];
extern const PlatformStubName kZeroPhoneTiles[17];
extern const PlatformStubName kZeroExtensionReal[1];
extern const PlatformStubName kMinusOneFirst[210];
extern const PlatformStubName kMinusOneSecond[14];
extern const PlatformStubName kMinusOneRest[138];
