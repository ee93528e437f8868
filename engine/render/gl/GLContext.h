#pragma once
#include <cstdint>
#include <map>

namespace eng {

// An object that owns GL names. Every live one is known to GLContext, so when the context is
// rebuilt each can drop its names (while the old context is still current) and make new ones.
// Objects made while no context exists make their GL names once one appears.
class GLResource {
  public:
    GLResource(const GLResource&) = delete;
    GLResource& operator=(const GLResource&) = delete;

    // The context is about to go: delete (or read back) what this object holds in it.
    virtual void releaseGL() = 0;
    // A new context is current: build the GL objects again.
    virtual void restoreGL() = 0;

  protected:
    GLResource();
    virtual ~GLResource();

  private:
    uint64_t order_;
};

// Whether a GL context is current on the main thread, and the list of GL resources.
class GLContext {
  public:
    static GLContext& getInstance();

    bool isCurrent() const { return current_; }
    // Called by whoever made a context current: every resource builds its GL objects, in the
    // order the resources were made (a framebuffer after its texture).
    void attached();
    // Called while the context is still current, just before it is destroyed.
    void detaching();

  private:
    friend class GLResource;
    GLContext() = default;

    bool current_ = false;
    uint64_t nextOrder_ = 0;
    std::map<uint64_t, GLResource*> resources_;
};

}  // namespace eng
