#version 330 core
// The shop button under the cursor: its shape in the blend colour (white), at its own opacity
// times the draw's, laid over the button to light it up.
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
void main()
{
    float coverage = texture(tw_BaseTexture, v_uv).a;
    o_colour = vec4(v_colour.rgb, coverage * v_colour.a);
}
