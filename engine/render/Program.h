#pragma once
#include <map>
#include <string>
#include <variant>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

// A shader program the renderer draws with, made by its backend (the GL one: gl/GLProgram.h);
// nodes know it only by this face. Sources are GLSL ES 3.00. Vertex inputs: `a_position` (vec4; x, y
// already in clip space, z = 0, w = 1), `a_texCoord` (vec2) and `a_color` (vec4, premultiplied); the
// picture is the sampler2D `u_texture`. A program that does not build logs its log once and draws
// with the standard sprite program's sources instead.
class Program : public Ref {
  public:
    // The standard sprite program: texel times vertex colour.
    static Program* getStandard();
    // The standard program that discards fragments whose alpha is at most `u_alphaThreshold`.
    static Program* getAlphaTest();
    static const char* standardVertexSource();
    static const char* standardFragmentSource();

    static Program* createWithSources(const std::string& vertexSource, const std::string& fragmentSource);
    // Sources read through FileUtils; a file that cannot be read logs and gives the standard program.
    static Program* createWithFiles(const std::string& vertexFile, const std::string& fragmentFile);
    // The standard vertex shader with this fragment shader.
    static Program* createWithFragmentFile(const std::string& fragmentFile);

    // False when the given sources did not build and the standard ones are used instead.
    virtual bool isUsable() const = 0;

  protected:
    Program() = default;
};

// A program with values for its uniforms: what a node draws with when it does not use the
// standard program. Changing a value after a draw was submitted does not alter that draw.
class ProgramState : public Ref {
  public:
    using Value = std::variant<int, float, Vec2, Color4F>;  // Color4F stands for any vec4

    static ProgramState* create(Program* program);
    bool init(Program* program);

    Program* getProgram() const { return program_.get(); }
    void setUniformInt(const std::string& name, int v) { set(name, v); }
    void setUniformFloat(const std::string& name, float v) { set(name, v); }
    void setUniformVec2(const std::string& name, const Vec2& v) { set(name, v); }
    void setUniformVec4(const std::string& name, const Color4F& v) { set(name, v); }
    const std::map<std::string, Value>& getUniforms() const { return uniforms_; }
    // Raised by every change, so the renderer can tell two states of the same object apart.
    unsigned getVersion() const { return version_; }

  private:
    void set(const std::string& name, const Value& v);

    RefPtr<Program> program_;
    std::map<std::string, Value> uniforms_;
    unsigned version_ = 0;
};

}  // namespace eng
