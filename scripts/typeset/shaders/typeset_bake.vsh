#version 330 core
// The vertex stage of the font bake's four shaders: the quad that draws the packed glyphs'
// surface over the whole bake target, placed by the engine's matrices. The bake's format reaches
// it as a 2D position, the colour and the texture coordinates.
in vec2 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
out vec2 v_uv;
uniform mat4 tw_Matrices[5];
void main()
{
    gl_Position = vec4(in_Position, 0.0, 1.0) * tw_Matrices[4];
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
