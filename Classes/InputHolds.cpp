/*
 * Keeps a list of numbered holds, where each Hold object owns one entry through its id. Releasing
 * erases by id, so an entry already removed by clear() is simply not found and no other hold is
 * touched.
 */
#include "Classes/InputHolds.h"

#include <algorithm>

InputHolds::Hold& InputHolds::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // The old hold must go before its id is overwritten, or its entry would stay in the list
        // with no owner to release it.
        release();
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

bool InputHolds::Hold::held() const {
    return id_ != 0 && getInstance()->holds(id_);
}

void InputHolds::Hold::release() {
    if (id_ == 0) return;
    getInstance()->release(id_);
    id_ = 0;
}

InputHolds* InputHolds::getInstance() {
    static InputHolds* const instance = new InputHolds();
    return instance;
}

InputHolds::Hold InputHolds::take(std::string owner) {
    // Counting up before use makes the first id 1, which leaves 0 free to mean "holds nothing".
    holds_.push_back({++lastId_, std::move(owner)});
    return Hold(lastId_);
}

std::shared_ptr<InputHolds::Hold> InputHolds::takeShared(std::string owner) {
    return std::make_shared<Hold>(take(std::move(owner)));
}

std::vector<std::string> InputHolds::owners() const {
    std::vector<std::string> names;
    names.reserve(holds_.size());
    for (const Entry& e : holds_) names.push_back(e.owner);
    return names;
}

void InputHolds::release(unsigned id) {
    holds_.erase(std::remove_if(holds_.begin(), holds_.end(), [id](const Entry& e) { return e.id == id; }),
                 holds_.end());
}

bool InputHolds::holds(unsigned id) const {
    return std::any_of(holds_.begin(), holds_.end(), [id](const Entry& e) { return e.id == id; });
}
