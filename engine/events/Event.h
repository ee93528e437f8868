#pragma once
#include <string>

namespace eng {

class Event {
  public:
    enum class Type { Touch, Custom };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

  private:
    Type type_;
    bool stopped_ = false;
};

// A named event with an optional text payload (numbers travel as decimal text).
class EventCustom : public Event {
  public:
    explicit EventCustom(std::string name) : Event(Type::Custom), name_(std::move(name)) {}
    // hasText_ tells an empty text from no text at all.
    EventCustom(std::string name, std::string text)
        : Event(Type::Custom), name_(std::move(name)), text_(std::move(text)), hasText_(true) {}
    const std::string& getEventName() const { return name_; }
    bool hasText() const { return hasText_; }
    const std::string& getText() const { return text_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

  private:
    std::string name_;
    std::string text_;
    bool hasText_ = false;
    // Held as a raw pointer that the event does not free, so the data must outlive its use by the
    // handlers.
    void* userData_ = nullptr;
};

class EventTouch : public Event {
  public:
    enum class Phase { Began, Moved, Ended, Cancelled };
    explicit EventTouch(Phase phase) : Event(Type::Touch), phase_(phase) {}
    Phase getPhase() const { return phase_; }

  private:
    Phase phase_;
};

}  // namespace eng
