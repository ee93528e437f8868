#version 300 es
// The luminance of each texel (tinted by the vertex colour), keeping its alpha. Colours are
// premultiplied, and so is the luminance of a premultiplied colour.
precision mediump float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    vec4 c = texture(u_texture, v_texCoord) * v_color;
    float luminance = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(vec3(luminance), c.a);
}
