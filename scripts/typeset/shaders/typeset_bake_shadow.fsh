#version 330 core
// The drop shadow of the font bake: the glyph laid over its own alpha read u_vShadowDelta texels
// back, in the shadow colour times the shadow's alpha (u_vShadowColor's fourth component). The
// bake draws with blending off, so the result is straight alpha, as the target keeps it.
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
uniform vec2 u_vTexel;
uniform vec2 u_vShadowDelta;
uniform vec4 u_vShadowColor;
void main()
{
    vec4 glyph = texture(tw_BaseTexture, v_uv);
    float shadow = texture(tw_BaseTexture, v_uv - u_vShadowDelta * u_vTexel).a * u_vShadowColor.a;
    float alpha = glyph.a + shadow * (1.0 - glyph.a);
    vec3 colour = alpha > 0.0 ? (glyph.rgb * glyph.a + u_vShadowColor.rgb * shadow * (1.0 - glyph.a)) / alpha : glyph.rgb;
    o_colour = vec4(colour, alpha) * v_colour;
}
