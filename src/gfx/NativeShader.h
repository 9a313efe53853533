#pragma once
// NativeShader: the user shaders of the data file on the device (only what the device core
// calls so far; user shaders arrive with the shader assets).

struct NativeShader;

// The user shader that draws instead of the built-in ones, or null.
NativeShader* Shader_GetCurrent();
// Sets a matrix uniform of the current shader: count matrices of 16 floats.
void Shader_SetUniformMatrix(const char* name, const float* matrices, int count);
// Makes and releases the GPU objects of every user shader (device start-up, reset, shutdown).
void Shader_RecreateAllGPU();
void Shader_ReleaseAllGPU();
