#version 300 es
// The water ripple: a ring whose radius is curdis (in texture units) spreads from startPos. Texels
// in the ring are pushed outwards and lit a little, fading as time grows; nothing changes outside
// the circle of `radius` pixels around circleCenter (resolution turns texture units into pixels).
precision mediump float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
uniform float curdis;
uniform float time;
uniform vec2 resolution;
uniform vec2 circleCenter;
uniform float radius;
uniform vec2 startPos;
out vec4 fragColor;

const float kBand = 0.08;       // half the ring's width, in texture units
const float kPush = 0.04;       // how far the ring moves texels at its crest
const float kLight = 0.25;      // how much it brightens them

void main() {
    vec2 fromStart = v_texCoord - startPos;
    float dist = length(fromStart);
    float offset = dist - curdis;
    float crest = abs(offset) < kBand ? cos(offset / kBand * 1.5707963) : 0.0;
    float inside = length(v_texCoord * resolution - circleCenter) <= radius ? 1.0 : 0.0;
    float strength = crest * inside * max(0.0, 1.0 - time * 0.5);
    vec2 direction = dist > 0.0 ? fromStart / dist : vec2(0.0);
    vec4 texel = texture(u_texture, v_texCoord - direction * kPush * strength);
    vec4 color = texel * v_color;
    fragColor = vec4(color.rgb + color.a * kLight * strength, color.a);
}
