#pragma once
// The constants the built-ins take, by family, with their values: the runner's own enumerations
// where it has them (event types, asset kinds, buffers, layer elements, gamepad controls), else
// the values its built-ins compare with (colours, keys, mouse buttons, particle shapes).

#include <string>
#include <vector>

struct BuiltinConstant {
    std::string name;
    double value;
};

struct BuiltinConstantFamily {
    const char* title;
    const char* note;
    std::vector<BuiltinConstant> constants;
    // Values shown in hex beside the decimal (colours, 0xBBGGRR).
    bool hex = false;
};

const std::vector<BuiltinConstantFamily>& BuiltinConstant_Families();
