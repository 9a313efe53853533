#version 330 core
// A pass-through pair for the text library's shader places that a game or a test leaves to no
// effect (the MSDF text shader at 6, the unused places before it, the standard text shader where
// only the quads matter): the text format's quads as their corners stand, textured and coloured. The text format: the corner and the reveal
// index in in_Position, the half width, sprite data and effect bits in in_Normal, the colour, the
// texture coordinates, and the scale and half height in in_Colour1. A vertex's corner in its
// quad is gl_VertexID mod 6, in the quad writer's order (top-left, bottom-right, bottom-left,
// bottom-right, top-left, top-right).
in vec3 in_Position;
in vec3 in_Normal;
in vec4 in_Colour;
in vec2 in_TextureCoord;
in vec2 in_Colour1;
out vec4 v_colour;
out vec2 v_uv;
uniform mat4 tw_Matrices[5];
void main()
{
    // Every element of the format is read, so each binds as the text shaders bind them.
    float kept = in_Normal.x + in_Colour1.x + float(gl_VertexID % 6);
    gl_Position = vec4(in_Position.xy, 0.0, 1.0) * tw_Matrices[4] + vec4(0.0 * kept);
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
