#version 300 es
// Box blur: the average of sampleNum x sampleNum texels spread evenly over blurRadius pixels
// each way around the fragment; resolution (the picture's size in pixels) turns pixels into
// texture coordinates.
precision mediump float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
out vec4 fragColor;
void main() {
    float n = max(floor(sampleNum), 1.0);
    vec2 pixel = 1.0 / resolution;
    // With one sample there is nothing to spread: the texel itself.
    float step = n > 1.0 ? 2.0 * blurRadius / (n - 1.0) : 0.0;
    float start = n > 1.0 ? -blurRadius : 0.0;
    vec4 sum = vec4(0.0);
    for (float i = 0.0; i < n; i += 1.0) {
        for (float j = 0.0; j < n; j += 1.0) {
            vec2 offset = vec2(start + i * step, start + j * step) * pixel;
            sum += texture(u_texture, v_texCoord + offset);
        }
    }
    fragColor = sum / (n * n) * v_color;
}
