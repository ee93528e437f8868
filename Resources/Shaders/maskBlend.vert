#version 300 es
// The water ripple's vertex stage: positions arrive in clip space, so they pass straight on
// with the texture coordinate and the (premultiplied) colour.
in vec4 a_position;
in vec2 a_texCoord;
in vec4 a_color;
out vec2 v_texCoord;
out vec4 v_color;
void main() {
    gl_Position = a_position;
    v_texCoord = a_texCoord;
    v_color = a_color;
}
