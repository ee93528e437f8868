/*
 * Keeps a program's uniform values by name; version_ rises on each set, even when the value is the
 * same.
 */
#include "engine/render/Program.h"

namespace eng {

ProgramState* ProgramState::create(Program* program) {
    return createAutoreleased<ProgramState>(program);
}

bool ProgramState::init(Program* program) {
    if (!program) return false;
    program_ = program;
    return true;
}

void ProgramState::set(const std::string& name, const Value& v) {
    uniforms_[name] = v;
    ++version_;
}

}  // namespace eng
