#version 330 core
// A unit that has just been hit: its own colours washed most of the way to white, its shape and
// opacity kept, so it flashes and stays recognisable.
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
void main()
{
    vec4 texel = texture(tw_BaseTexture, v_uv) * v_colour;
    o_colour = vec4(mix(texel.rgb, vec3(1.0), 0.8), texel.a);
}
