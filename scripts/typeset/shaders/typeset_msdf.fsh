#version 330 core
// The MSDF text shader's fragment stage (asset 6, __typeset_shader_msdf; its vertex stage is the
// standard text shader's, which places the glyphs and applies every effect and the reveal). The
// texel's three channels hold distance fields; their median less one half is the signed distance
// to the glyph's edge, in field units (plus u_fMSDFThicknessOffset, which thickens or thins every
// glyph). The distance's screen-space derivative turns it into screen pixels, so the edge stays
// sharp at any scale; coverage then ramps over a band of u_fMSDFRange / 4 screen pixels (the
// font's distance range times the element's feather: range 4 and feather 1 give a one-pixel edge,
// feather 2 a two-pixel one; a font of range 8 is softer by as much).
//
// The first pass draws, back to front, the shadow (the field sampled u_vShadowOffsetAndSoftness.xy
// screen pixels up and left, its band widened by the softness, in u_vShadowColour), the border
// (the glyph grown by u_fBorderThickness screen pixels, in u_vBorderColour) and the fill (the
// glyph in its colour, then the flash). With u_fSecondDraw 1 only the fill is drawn, so where
// joined glyphs overlap, a border never covers a neighbour's fill.
in vec4 v_colour;
in vec2 v_uv;
in vec4 v_flash;
out vec4 o_colour;
uniform sampler2D tw_BaseTexture;
uniform vec2 u_vTexel;
uniform float u_fMSDFRange;
uniform float u_fMSDFThicknessOffset;
uniform float u_fSecondDraw;
uniform vec3 u_vShadowOffsetAndSoftness;
uniform vec4 u_vShadowColour;
uniform vec3 u_vBorderColour;
uniform float u_fBorderThickness;
uniform vec2 u_vOutputSize;

float Median(vec3 c)
{
    return max(min(c.r, c.g), min(max(c.r, c.g), c.b));
}

// The signed distance to the edge at uv in field units (positive inside), thickened by the offset.
float Field(vec2 uv)
{
    return Median(texture(tw_BaseTexture, uv).rgb) - 0.5 + u_fMSDFThicknessOffset;
}

void main()
{
    // The field's change across one screen pixel turns field units into screen pixels, at any
    // scale; the texel size is the page's, which the derivative already accounts for.
    float field = Field(v_uv);
    float unitsPerPixel = max(fwidth(field), 1e-6);
    float band = max((u_fMSDFRange > 0.0 ? u_fMSDFRange : 4.0) * 0.25, 1e-3);

    float distance = field / unitsPerPixel;
    float fill = clamp(0.5 + distance / band, 0.0, 1.0);
    vec3 fillColour = mix(v_colour.rgb, v_flash.rgb, v_flash.a);
    vec4 colour = vec4(fillColour, v_colour.a * fill);

    if (u_fSecondDraw < 0.5) {
        vec4 under = vec4(0.0);
        if (u_vShadowColour.a > 0.0) {
            vec2 offset = u_vShadowOffsetAndSoftness.xy;
            vec2 uv = v_uv - dFdx(v_uv) * offset.x - dFdy(v_uv) * offset.y;
            float softBand = band * (1.0 + max(u_vShadowOffsetAndSoftness.z, 0.0));
            float shadow = clamp(0.5 + Field(uv) / unitsPerPixel / softBand, 0.0, 1.0);
            under = vec4(u_vShadowColour.rgb, u_vShadowColour.a * shadow * v_colour.a);
        }
        if (u_fBorderThickness > 0.0) {
            float border = clamp(0.5 + (distance + u_fBorderThickness) / band, 0.0, 1.0) * v_colour.a;
            under = vec4(mix(under.rgb, u_vBorderColour, border), border + under.a * (1.0 - border));
        }
        // The fill over what lies under it, in straight (not premultiplied) colour.
        float alpha = colour.a + under.a * (1.0 - colour.a);
        vec3 rgb = alpha > 0.0 ? (colour.rgb * colour.a + under.rgb * under.a * (1.0 - colour.a)) / alpha : fillColour;
        colour = vec4(rgb, alpha);
    }
    // u_vTexel and u_vOutputSize stay declared so the page's and the element's writes find their
    // handles; the derivatives already count the target's pixels.
    o_colour = colour + 0.0 * vec4(u_vTexel, u_vOutputSize);
}
