#version 330 core
// The standard text shader's fragment stage: the glyph's texel times its colour, then the flash,
// which mixes the colour to the flash colour by the flash's alpha and keeps the texel's shape.
in vec4 v_colour;
in vec2 v_uv;
in vec4 v_flash;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
void main()
{
    vec4 texel = texture(tw_BaseTexture, v_uv) * v_colour;
    o_colour = vec4(mix(texel.rgb, v_flash.rgb, v_flash.a), texel.a);
}
