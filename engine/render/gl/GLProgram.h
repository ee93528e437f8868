#pragma once
#include <map>
#include <string>
#include <variant>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/gl/GLContext.h"

namespace eng {

// A GLSL ES 3.00 shader program. Vertex inputs: `a_position` (vec4; x, y already in clip space,
// z = 0, w = 1), `a_texCoord` (vec2) and `a_color` (vec4, premultiplied); the picture is the
// sampler2D `u_texture`. A program that does not compile or link logs the GL log once and draws
// with the standard sprite program's sources instead.
class GLProgram : public Ref, public GLResource {
public:
    // The standard sprite program: texel times vertex colour.
    static GLProgram* getStandard();
    // The standard program that discards fragments whose alpha is at most `u_alphaThreshold`.
    static GLProgram* getAlphaTest();
    static const char* standardVertexSource();
    static const char* standardFragmentSource();

    static GLProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource);
    // Sources read through FileUtils; a file that cannot be read logs and gives the standard program.
    static GLProgram* createWithFiles(const std::string& vertexFile, const std::string& fragmentFile);
    // The standard vertex shader with this fragment shader.
    static GLProgram* createWithFragmentFile(const std::string& fragmentFile);

    ~GLProgram() override;
    bool init(const std::string& vertexSource, const std::string& fragmentSource);

    unsigned getName() const { return name_; }
    // -1 when the program has no such uniform (or no context).
    int getUniformLocation(const std::string& name) const;
    // False when the given sources did not build and the standard ones are used instead.
    bool isUsable() const { return usable_; }

    void releaseGL() override;
    void restoreGL() override;

private:
    void build();

    std::string vertexSource_, fragmentSource_;
    unsigned name_ = 0;
    bool usable_ = true;
    mutable std::map<std::string, int> locations_;
};

// A program with values for its uniforms: what a node draws with when it does not use the
// standard program. Changing a value after a draw was submitted does not alter that draw.
class GLProgramState : public Ref {
public:
    using Value = std::variant<int, float, Vec2, Color4F>;  // Color4F stands for any vec4

    static GLProgramState* create(GLProgram* program);
    bool init(GLProgram* program);

    GLProgram* getProgram() const { return program_.get(); }
    void setUniformInt(const std::string& name, int v) { set(name, v); }
    void setUniformFloat(const std::string& name, float v) { set(name, v); }
    void setUniformVec2(const std::string& name, const Vec2& v) { set(name, v); }
    void setUniformVec4(const std::string& name, const Color4F& v) { set(name, v); }
    const std::map<std::string, Value>& getUniforms() const { return uniforms_; }
    // Raised by every change, so the renderer can tell two states of the same object apart.
    unsigned getVersion() const { return version_; }

    // Sets `program`'s u_texture to unit 0 and the given uniforms; `program` must be the current
    // one (GL context required). The renderer applies the values a draw was submitted with.
    static void applyUniforms(const GLProgram& program, const std::map<std::string, Value>& values);

private:
    void set(const std::string& name, const Value& v);

    RefPtr<GLProgram> program_;
    std::map<std::string, Value> uniforms_;
    unsigned version_ = 0;
};

}  // namespace eng
