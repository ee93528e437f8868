/*
 * Compiles and links GLSL sources into GL programs and sets their uniforms. A GLProgram keeps its
 * sources, so build can run at once when a context is current, or from restoreGL when one appears
 * or is rebuilt. If the given sources fail, build links the standard sprite sources instead, and
 * drawing goes on. The factories hand out two shared built-in programs, or a new autoreleased one
 * for given sources.
 */
#include "engine/render/gl/GLProgram.h"

#include <GLES3/gl3.h>

#include <optional>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace eng {
namespace {

// GLSL wants the #version line before anything else, so it follows the raw string's opening
// bracket directly.
constexpr const char* kStandardVertex = R"(#version 300 es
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
)";

constexpr const char* kStandardFragment = R"(#version 300 es
precision mediump float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture, v_texCoord) * v_color;
}
)";

// A discarded fragment never reaches the stencil test, so it leaves no mark there; that lets
// GLRenderer use this program to shape a clip mask by alpha.
constexpr const char* kAlphaTestFragment = R"(#version 300 es
precision mediump float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
out vec4 fragColor;
void main() {
    vec4 color = texture(u_texture, v_texCoord) * v_color;
    if (color.a <= u_alphaThreshold) discard;
    fragColor = color;
}
)";

// Where the renderer feeds each vertex input.
constexpr struct {
    // These numbers must agree with the glVertexAttribPointer calls in GLRenderer::restoreGL,
    // whose one vertex array serves every program linked here.
    GLuint location;
    const char* name;
} kAttributes[] = {{0, "a_position"}, {1, "a_texCoord"}, {2, "a_color"}};

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one character long, so there is a buffer to pass even when GL reports no log; the
    // padding is trimmed off below.
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

// Gives the compiled shader, or 0 with the stage's name and GL's message in `log`.
GLuint compile(GLenum kind, const std::string& source, std::string& log) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    log =
        std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + infoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

// A linked program, or 0 with the reason in `log`.
GLuint link(const std::string& vertexSource, const std::string& fragmentSource, std::string& log) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vertex) return 0;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Bound locations take effect only at the next link, so this comes before glLinkProgram.
    // Naming an input the shader lacks is no error.
    for (const auto& attribute : kAttributes)
        glBindAttribLocation(program, attribute.location, attribute.name);
    glLinkProgram(program);
    // While attached to the program the shaders are only marked; GL frees them when the program
    // goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    log = "link: " + infoLog(program, true);
    glDeleteProgram(program);
    return 0;
}

// The result still carries the reference made by `new`; the callers release it once their RefPtr
// has its own.
GLProgram* shared(const char* fragmentSource) {
    GLProgram* program = new GLProgram();
    program->init(kStandardVertex, fragmentSource);
    return program;
}

std::optional<std::string> readSource(const std::string& file) {
    std::optional<std::string> text = FileUtils::getInstance().getStringFromFile(file);
    if (!text) LOG_WARN("shader: cannot read %s; using the standard sprite program", file.c_str());
    return text;
}

}  // namespace

Program* Program::getStandard() {
    // Built on the first call and shared from then on. After a context rebuild it is the same
    // object with a new GL name, so pointers to it stay good.
    static RefPtr<GLProgram> program = [] {
        RefPtr<GLProgram> p = shared(kStandardFragment);
        p->release();  // the RefPtr holds the only reference
        return p;
    }();
    return program.get();
}

Program* Program::getAlphaTest() {
    static RefPtr<GLProgram> program = [] {
        RefPtr<GLProgram> p = shared(kAlphaTestFragment);
        p->release();
        return p;
    }();
    return program.get();
}

const char* Program::standardVertexSource() {
    return kStandardVertex;
}
const char* Program::standardFragmentSource() {
    return kStandardFragment;
}

Program* Program::createWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    return createAutoreleased<GLProgram>(vertexSource, fragmentSource);
}

Program* Program::createWithFiles(const std::string& vertexFile, const std::string& fragmentFile) {
    // Both files are read before either is checked, so two unreadable files give two warnings.
    std::optional<std::string> vertex = readSource(vertexFile);
    std::optional<std::string> fragment = readSource(fragmentFile);
    if (!vertex || !fragment) return getStandard();
    return createWithSources(*vertex, *fragment);
}

Program* Program::createWithFragmentFile(const std::string& fragmentFile) {
    std::optional<std::string> fragment = readSource(fragmentFile);
    if (!fragment) return getStandard();
    return createWithSources(kStandardVertex, *fragment);
}

GLProgram::~GLProgram() {
    if (name_ && GLContext::getInstance().isCurrent()) glDeleteProgram(name_);
}

bool GLProgram::init(const std::string& vertexSource, const std::string& fragmentSource) {
    vertexSource_ = vertexSource;
    fragmentSource_ = fragmentSource;
    if (GLContext::getInstance().isCurrent()) build();
    // True even when the sources did not build; isUsable tells that. Without a context, isUsable
    // stays true until the first build.
    return true;
}

void GLProgram::build() {
    // Locations belong to one linked program, so those of an earlier link must not be used with
    // the new one.
    locations_.clear();
    std::string log;
    name_ = link(vertexSource_, fragmentSource_, log);
    usable_ = name_ != 0;
    if (usable_) return;
    LOG_WARN("shader: program does not build, using the standard sprite program: %s", log.c_str());
    // usable_ stays false although name_ is valid again: the program draws, but not with its own
    // sources.
    name_ = link(kStandardVertex, kStandardFragment, log);
}

int GLProgram::getUniformLocation(const std::string& name) const {
    if (!name_) return -1;
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    int location = glGetUniformLocation(name_, name.c_str());
    // A -1 is kept too, so a uniform the program lacks is asked for once per link, not at every
    // draw.
    locations_.emplace(name, location);
    return location;
}

void GLProgram::releaseGL() {
    if (name_) glDeleteProgram(name_);
    name_ = 0;
    locations_.clear();
}

void GLProgram::restoreGL() {
    build();
}

void GLProgram::applyUniforms(const std::map<std::string, ProgramState::Value>& values) const {
    // GL ignores a location of -1, so a program that never samples u_texture needs no check here.
    glUniform1i(getUniformLocation("u_texture"), 0);
    for (const auto& [name, value] : values) {
        int location = getUniformLocation(name);
        if (location < 0) continue;
        // The type held picks the GL call, and GL refuses one that does not fit the declaration:
        // an int set for a float uniform leaves that uniform as it was.
        if (const int* i = std::get_if<int>(&value))
            glUniform1i(location, *i);
        else if (const float* f = std::get_if<float>(&value))
            glUniform1f(location, *f);
        else if (const Vec2* v = std::get_if<Vec2>(&value))
            glUniform2f(location, v->x, v->y);
        else if (const Color4F* c = std::get_if<Color4F>(&value))
            glUniform4f(location, c->r, c->g, c->b, c->a);
    }
}

}  // namespace eng
