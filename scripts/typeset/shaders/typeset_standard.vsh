#version 330 core
// The standard text shader's vertex stage (asset 1, __typeset_shader_standard): a glyph's quad with
// the text library's effects, in the layout space of its model, then placed by the engine's
// matrices (the element matrix is in the world matrix). t is u_fTime (60ths of a second), i the
// glyph's reveal index (the position's z div 1000), p the 21 animation parameters, and an effect
// acts on a glyph whose bit it holds (the normal's z: bit 0 an animated in-line sprite, 1 wave ...
// 10 slant). Each effect, in the order applied:
//   sprite: an animated sprite's quads show one at a time, frame floor(speed*t) mod its frames.
//   wave (p0 size, p1 frequency, p2 speed): y moves by size*sin(speed*t + radians(frequency*i)).
//   shake (p3 size, p4 speed): the quad moves by size*(2*hash(i, floor(speed*t)) - 1) on each axis.
//   jitter (p17 minimum, p18 maximum, p19 speed): the quad scales about its centre by
//     mix(minimum, maximum, hash(i, floor(speed*t))).
//   rainbow (p5 weight, p6 speed): the colour mixes in hue fract(0.1*i + speed*t) by weight.
//   wobble (p7 angle, p8 frequency): the quad turns by angle*sin(frequency*t) degrees about its centre.
//   pulse (p9 scale, p10 speed): the quad scales about its centre by 1 + scale*(0.5 + 0.5*sin(speed*t + i)).
//   wheel (p11 size, p12 frequency, p13 speed): the quad circles, size*(cos, sin)(speed*t + frequency*i).
//   cycle (p14 speed, p15 saturation, p16 value): the colour's four bytes are four hues, passed
//     through in turn at c = mod(0.1*speed*t + 0.25*i, 4), with that saturation and value over 255, opaque.
//   blink: the alpha is multiplied by u_fBlinkState.
//   slant: the top edge moves right by p20 times the quad's height.
//   blend: the colour is multiplied by u_vColourBlend.
//   gradient: from top to bottom the colour mixes to u_vGradient's by its alpha (the bottom corners).
//   skew: x moves by u_vSkew.x times the corner's y from the centre, y by u_vSkew.y times its x.
//   flash: (the fragment stage) the colour mixes to u_vFlash's by its alpha, the texture's alpha kept.
//   region: glyphs u_vRegionActive.x to .y mix to u_vRegionColour's colour by its alpha.
//   curve: with a u_aBezier curve (its three points after the start at 0, 0), x is the curve's
//     parameter: the quad is centred on the curve's point, moved along its normal by y, turned to
//     its tangent.
//   reveal: method 0 shows every glyph. Otherwise a glyph's progress is the largest over the three
//     windows (head, tail) of u_fTypewriterWindowArray of (i < tail ? 1 : clamp((head - i) /
//     max(smoothness, 1e-4), 0, 1)), i counted from the end (N - 1 - i) when the character
//     maximum N is above 0; methods 16 to 30 type out, the progress taken from 1, with the curve
//     of their method less 15. The curves, all easing out: 1 linear, 2 quad, 3 cubic, 4 quart,
//     5 quint, 6 sine, 7 expo, 8 circ, 9 back, 10 elastic, 11 bounce, 12 to 15 linear. With e the
//     eased progress, the glyph starts at (1 - e) times the start offset from its place, scaled by
//     mix(start scale, 1, e) and turned by (1 - e) times the start rotation about its centre; its
//     alpha is multiplied by clamp(progress / alpha duration).
// The text format: the corner and the reveal index in in_Position, the half width, sprite data and
// effect bits in in_Normal, the colour, the texture coordinates, and the scale and half height in
// in_Colour1; a vertex's corner is gl_VertexID mod 6, in the quad writer's order (top-left,
// bottom-right, bottom-left, bottom-right, top-left, top-right).
in vec3 in_Position;
in vec3 in_Normal;
in vec4 in_Colour;
in vec2 in_TextureCoord;
in vec2 in_Colour1;
out vec4 v_colour;
out vec2 v_uv;
out vec4 v_flash;
uniform mat4 tw_Matrices[5];
uniform float u_fTime;
uniform vec4 u_vColourBlend;
uniform float u_fBlinkState;
uniform vec4 u_vGradient;
uniform vec2 u_vSkew;
uniform vec4 u_vFlash;
uniform vec2 u_vRegionActive;
uniform vec4 u_vRegionColour;
uniform float u_aDataFields[21];
uniform float u_aBezier[6];
uniform int u_iTypewriterMethod;
uniform int u_iTypewriterCharMax;
uniform float u_fTypewriterWindowArray[6];
uniform float u_fTypewriterSmoothness;
uniform vec2 u_vTypewriterStartPos;
uniform vec2 u_vTypewriterStartScale;
uniform float u_fTypewriterStartRotation;
uniform float u_fTypewriterAlphaDuration;

bool Bit(float bits, float n)
{
    return mod(floor(bits / exp2(n)), 2.0) >= 1.0;
}

float Hash(float a, float b)
{
    return fract(sin(dot(vec2(a, b), vec2(12.9898, 78.233))) * 43758.5453);
}

vec3 Hsv(float h, float s, float v)
{
    vec3 k = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return v * mix(vec3(1.0), k, s);
}

vec2 Turn(vec2 v, float radians)
{
    float c = cos(radians), s = sin(radians);
    return vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

float Bounce(float p)
{
    const float n = 7.5625, d = 2.75;
    if (p < 1.0 / d) return n * p * p;
    if (p < 2.0 / d) {
        p -= 1.5 / d;
        return n * p * p + 0.75;
    }
    if (p < 2.5 / d) {
        p -= 2.25 / d;
        return n * p * p + 0.9375;
    }
    p -= 2.625 / d;
    return n * p * p + 0.984375;
}

// The reveal's curve (1 to 11) at progress p from 0 to 1; anything else is linear.
float Ease(int curve, float p)
{
    float q = 1.0 - p;
    if (curve == 2) return 1.0 - q * q;
    if (curve == 3) return 1.0 - q * q * q;
    if (curve == 4) return 1.0 - q * q * q * q;
    if (curve == 5) return 1.0 - q * q * q * q * q;
    if (curve == 6) return sin(p * 1.5707963);
    if (curve == 7) return p >= 1.0 ? 1.0 : 1.0 - exp2(-10.0 * p);
    if (curve == 8) return sqrt(max(0.0, 1.0 - q * q));
    if (curve == 9) return 1.0 - 2.70158 * q * q * q + 1.70158 * q * q;
    if (curve == 10) return p <= 0.0 ? 0.0 : p >= 1.0 ? 1.0 : exp2(-10.0 * p) * sin((10.0 * p - 0.75) * 2.0943951) + 1.0;
    if (curve == 11) return Bounce(p);
    return p;
}

void main()
{
    int corner = gl_VertexID % 6;
    bool right = corner == 1 || corner == 3 || corner == 5;
    bool bottom = corner == 1 || corner == 2 || corner == 3;
    vec2 extent = vec2(in_Normal.x, in_Colour1.y);
    vec2 local = vec2(right ? extent.x : -extent.x, bottom ? extent.y : -extent.y);
    bool curve = false;
    for (int k = 0; k < 6; ++k) curve = curve || u_aBezier[k] != 0.0;
    vec2 centre = curve ? in_Position.xy : in_Position.xy - local;
    float bits = in_Normal.z;
    float t = u_fTime;
    float i = floor(in_Position.z / 1000.0);
    vec4 colour = in_Colour;

    if (Bit(bits, 0.0)) {
        float data = in_Normal.y;
        float image = mod(data, 64.0);
        float frames = max(1.0, floor(mod(data, 4096.0) / 64.0));
        float speed = floor(data / 4096.0) / 1024.0;
        if (mod(image, frames) != mod(floor(speed * t), frames)) colour.a = 0.0;
    }
    if (Bit(bits, 1.0)) centre.y += u_aDataFields[0] * sin(u_aDataFields[2] * t + radians(u_aDataFields[1] * i));
    if (Bit(bits, 2.0)) {
        float tick = floor(u_aDataFields[4] * t);
        centre += u_aDataFields[3] * (2.0 * vec2(Hash(i, tick), Hash(i + 0.5, tick)) - 1.0);
    }
    if (Bit(bits, 8.0)) local *= mix(u_aDataFields[17], u_aDataFields[18], Hash(i + 0.25, floor(u_aDataFields[19] * t)));
    if (Bit(bits, 3.0)) colour.rgb = mix(colour.rgb, Hsv(fract(0.1 * i + u_aDataFields[6] * t), 1.0, 1.0), u_aDataFields[5]);
    if (Bit(bits, 4.0)) local = Turn(local, radians(u_aDataFields[7] * sin(u_aDataFields[8] * t)));
    if (Bit(bits, 5.0)) local *= 1.0 + u_aDataFields[9] * (0.5 + 0.5 * sin(u_aDataFields[10] * t + i));
    if (Bit(bits, 6.0)) {
        float a = u_aDataFields[13] * t + u_aDataFields[12] * i;
        centre += u_aDataFields[11] * vec2(cos(a), sin(a));
    }
    if (Bit(bits, 7.0)) {
        float c = mod(0.1 * u_aDataFields[14] * t + 0.25 * i, 4.0);
        int from = int(floor(c));
        float hues[4] = float[4](in_Colour.r, in_Colour.g, in_Colour.b, in_Colour.a);
        float hue = mix(hues[from], hues[(from + 1) % 4], fract(c));
        colour = vec4(Hsv(hue, u_aDataFields[15] / 255.0, u_aDataFields[16] / 255.0), 1.0);
    }
    if (Bit(bits, 9.0)) colour.a *= u_fBlinkState;
    if (Bit(bits, 10.0) && !bottom) local.x += u_aDataFields[20] * 2.0 * extent.y;

    colour *= u_vColourBlend;
    if (bottom) colour.rgb = mix(colour.rgb, u_vGradient.rgb, u_vGradient.a);
    local += vec2(u_vSkew.x * local.y, u_vSkew.y * local.x);
    if (i >= u_vRegionActive.x && i <= u_vRegionActive.y)
        colour.rgb = mix(colour.rgb, u_vRegionColour.rgb, u_vRegionColour.a);

    if (u_iTypewriterMethod != 0) {
        bool typingOut = u_iTypewriterMethod > 15;
        int curve = typingOut ? u_iTypewriterMethod - 15 : u_iTypewriterMethod;
        float index = u_iTypewriterCharMax > 0 ? float(u_iTypewriterCharMax) - 1.0 - i : i;
        float progress = 0.0;
        for (int w = 0; w < 3; ++w) {
            float head = u_fTypewriterWindowArray[2 * w], tail = u_fTypewriterWindowArray[2 * w + 1];
            float p = index < tail ? 1.0 : clamp((head - index) / max(u_fTypewriterSmoothness, 1e-4), 0.0, 1.0);
            progress = max(progress, p);
        }
        if (typingOut) progress = 1.0 - progress;
        float e = Ease(curve, progress);
        colour.a *= clamp(progress / max(u_fTypewriterAlphaDuration, 1e-4), 0.0, 1.0);
        local = Turn(local * mix(u_vTypewriterStartScale, vec2(1.0), e), radians(u_fTypewriterStartRotation * (1.0 - e)));
        centre += u_vTypewriterStartPos * (1.0 - e);
    }

    vec2 position = centre + local;
    if (curve) {
        float s = in_Position.x, r = 1.0 - s;
        vec2 p1 = vec2(u_aBezier[0], u_aBezier[1]), p2 = vec2(u_aBezier[2], u_aBezier[3]);
        vec2 p3 = vec2(u_aBezier[4], u_aBezier[5]);
        vec2 point = 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s * p3;
        vec2 tangent = 3.0 * r * r * p1 + 6.0 * r * s * (p2 - p1) + 3.0 * s * s * (p3 - p2);
        tangent = length(tangent) > 0.0 ? normalize(tangent) : vec2(1.0, 0.0);
        vec2 normal = vec2(-tangent.y, tangent.x);
        position = point + normal * centre.y + Turn(local, atan(tangent.y, tangent.x));
    }
    gl_Position = vec4(position, 0.0, 1.0) * tw_Matrices[4];
    v_colour = colour;
    v_uv = in_TextureCoord;
    v_flash = u_vFlash;
}
