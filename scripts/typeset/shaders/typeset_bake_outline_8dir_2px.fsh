#version 330 core
// The two-pixel outline of the font bake, read in eight directions at one and at two texels.
// A texel whose own alpha is below the largest alpha of its neighbours takes the outline colour
// with that alpha, and the glyph is laid over it. The bake draws with blending off, so the result
// is straight alpha, as the target keeps it.
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
uniform vec2 u_vTexel;
uniform vec3 u_vOutlineColor;
const int kDirections = 8;
const vec2 kDirection[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
                                   vec2(1.0, 1.0), vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(-1.0, -1.0));
const int kRadii = 2;
void main()
{
    vec4 glyph = texture(tw_BaseTexture, v_uv);
    float around = 0.0;
    for (int r = 1; r <= kRadii; ++r)
        for (int d = 0; d < kDirections; ++d)
            around = max(around, texture(tw_BaseTexture, v_uv + kDirection[d] * float(r) * u_vTexel).a);
    vec4 result = glyph;
    if (glyph.a < around) {
        float alpha = glyph.a + around * (1.0 - glyph.a);
        vec3 colour = (glyph.rgb * glyph.a + u_vOutlineColor * around * (1.0 - glyph.a)) / alpha;
        result = vec4(colour, alpha);
    }
    o_colour = result * v_colour;
}
