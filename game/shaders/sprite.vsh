#version 330 core
// The vertex stage of the game's sprite shaders: a sprite's quad placed by the engine's matrices,
// its colour and texture coordinates passed on.
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
out vec2 v_uv;
uniform mat4 tw_Matrices[5];
void main()
{
    gl_Position = vec4(in_Position, 1.0) * tw_Matrices[4];
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
