#pragma once
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace eng {

// Intrusive reference count. A new object has one reference; autorelease() hands that reference
// to the pool, which drops it at the end of the frame unless someone retained the object.
class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();
    Ref* autorelease();
    int getReferenceCount() const { return refCount_; }

  protected:
    Ref() = default;

  private:
    int refCount_ = 1;
};

// Drained once per frame by the Director (and by tests).
class AutoreleasePool {
  public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object) { objects_.push_back(object); }
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> spare_;  // an emptied batch, kept so that filling the pool again allocates nothing
};

// Releases the objects in `objects` in order, then whatever those releases put there, until it
// stays empty; `spare` lends an emptied buffer, so that filling `objects` again allocates nothing.
template <class T>
void releaseInBatches(std::vector<T*>& objects, std::vector<T*>& spare) {
    while (!objects.empty()) {
        std::vector<T*> batch;
        batch.swap(spare);
        batch.swap(objects);
        for (T* object : batch) object->release();
        batch.clear();
        spare.swap(batch);
    }
}

// Builds T with init(args...): the autoreleased object, or null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Owning pointer that retains what it holds.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit by design
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { *this = RefPtr(); }

  private:
    T* p_ = nullptr;
};

}  // namespace eng
