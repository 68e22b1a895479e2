// One direction of a separable blur: five samples of "source" spaced "offsetFactor" apart
// (normalised texture coordinates), weighted 1 4 6 4 1 / 16. The weights sum to exactly one, so a
// uniform image stays unchanged.
#version 120

uniform sampler2D source;
uniform vec2 offsetFactor;

void main() {
    vec2 at = gl_TexCoord[0].xy;
    vec4 sum = texture2D(source, at) * 0.375;
    sum += texture2D(source, at - offsetFactor) * 0.25;
    sum += texture2D(source, at + offsetFactor) * 0.25;
    sum += texture2D(source, at - 2.0 * offsetFactor) * 0.0625;
    sum += texture2D(source, at + 2.0 * offsetFactor) * 0.0625;
    gl_FragColor = sum;
}
