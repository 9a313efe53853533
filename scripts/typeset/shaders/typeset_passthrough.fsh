#version 330 core
// The texture times the vertex colour (the pass-through pair's fragment stage).
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
void main()
{
    o_colour = texture(tw_BaseTexture, v_uv) * v_colour;
}
