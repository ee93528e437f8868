#pragma once
#include <map>
#include <string>

#include "engine/render/Program.h"
#include "engine/render/gl/GLContext.h"

namespace eng {

// The GL side of a program: its GL name and uniform locations, built again with the context.
class GLProgram : public Program, public GLResource {
  public:
    ~GLProgram() override;
    bool init(const std::string& vertexSource, const std::string& fragmentSource);
    // Every program is the GL one while GL draws.
    static const GLProgram& of(const Program& program) { return static_cast<const GLProgram&>(program); }

    unsigned getName() const { return name_; }
    // -1 when the program has no such uniform (or no context).
    int getUniformLocation(const std::string& name) const;
    bool isUsable() const override { return usable_; }

    // Sets this program's u_texture to unit 0 and the given uniforms; it must be the current one.
    // The renderer applies the values a draw was submitted with.
    void applyUniforms(const std::map<std::string, ProgramState::Value>& values) const;

    void releaseGL() override;
    void restoreGL() override;

  private:
    void build();

    std::string vertexSource_, fragmentSource_;
    unsigned name_ = 0;
    bool usable_ = true;
    mutable std::map<std::string, int> locations_;
};

}  // namespace eng
