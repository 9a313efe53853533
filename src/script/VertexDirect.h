#pragma once
// The direct entries of the vertex writers and the shader selection, which compiled scripts
// call with plain numbers: no values made, no built-in table searched. The drawing layer answers
// them through the hooks the shell's wiring fills; the writers behave as the plain (release
// mode) built-ins, begin and end as vertex_begin and vertex_end.

#include "core/Hook.h"

struct VertexDirectHooks {
    Required<void(double vbuffer, double format)> begin;
    Required<void(double vbuffer)> end;
    Required<void(double vbuffer, double x, double y)> position;
    Required<void(double vbuffer, double x, double y, double z)> position3D;
    Required<void(double vbuffer, double colour, double alpha)> colour;
    Required<void(double vbuffer, double argb)> argb;
    Required<void(double vbuffer, double u, double v)> texcoord;
    Required<void(double vbuffer, double x, double y, double z)> normal;
    Required<void(double vbuffer, double a, double b)> float2;
    Required<void()> shaderReset;
    Required<void(double shader)> shaderSet;
    // values[0] is the uniform's handle, then up to four numbers; count includes the handle.
    Required<void(int count, const double* values)> shaderSetUniformF;
    Required<void(int count, const double* values)> shaderSetUniformI;

    TWL_HOOK_FIELDS(begin, end, position, position3D, colour, argb, texcoord, normal, float2, shaderReset, shaderSet,
                    shaderSetUniformF, shaderSetUniformI)
};
VertexDirectHooks& VertexDirect_Hooks();

namespace twl {

inline void VertexFast_Begin(double vbuffer, double format)
{
    VertexDirect_Hooks().begin(vbuffer, format);
}
inline void VertexFast_End(double vbuffer)
{
    VertexDirect_Hooks().end(vbuffer);
}
inline void VertexFast_Position(double vbuffer, double x, double y)
{
    VertexDirect_Hooks().position(vbuffer, x, y);
}
inline void VertexFast_Position3D(double vbuffer, double x, double y, double z)
{
    VertexDirect_Hooks().position3D(vbuffer, x, y, z);
}
inline void VertexFast_Colour(double vbuffer, double colour, double alpha)
{
    VertexDirect_Hooks().colour(vbuffer, colour, alpha);
}
inline void VertexFast_ARGB(double vbuffer, double argb)
{
    VertexDirect_Hooks().argb(vbuffer, argb);
}
inline void VertexFast_Texcoord(double vbuffer, double u, double v)
{
    VertexDirect_Hooks().texcoord(vbuffer, u, v);
}
inline void VertexFast_Normal(double vbuffer, double x, double y, double z)
{
    VertexDirect_Hooks().normal(vbuffer, x, y, z);
}
inline void VertexFast_Float2(double vbuffer, double a, double b)
{
    VertexDirect_Hooks().float2(vbuffer, a, b);
}
inline void ShaderReset_Fast()
{
    VertexDirect_Hooks().shaderReset();
}
inline void ShaderSet_Fast(double shader)
{
    VertexDirect_Hooks().shaderSet(shader);
}
inline void ShaderSetUniformF_Fast(int count, const double* values)
{
    VertexDirect_Hooks().shaderSetUniformF(count, values);
}
inline void ShaderSetUniformI_Fast(int count, const double* values)
{
    VertexDirect_Hooks().shaderSetUniformI(count, values);
}

} // namespace twl
