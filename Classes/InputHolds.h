#pragma once
#include <memory>
#include <string>
#include <vector>

// What keeps the board and the hall's buttons from taking input. Every holder - a popup, the magic
// box's blast, a drag of the piece, a step of the tutorial, the end of a game - takes a hold of its
// own and lets go of that hold only; input is free once no hold is left, whoever took the others.
//
//     hold_ = InputHolds::getInstance()->take("coin offer");   // on opening
//     hold_.release();                                          // on closing (or ~Hold)
//     if (InputHolds::getInstance()->any()) return;             // a button, also in its delayed action
//
// Holds are not counted per owner: two blasts running at once are two holds, and the board stays
// held until both have ended. Main thread only.
class InputHolds {
  public:
    // One hold, let go by release(), by a move over it, or when destroyed. A default-built Hold
    // holds nothing.
    class Hold {
      public:
        Hold() = default;
        ~Hold() { release(); }
        Hold(Hold&& other) noexcept : id_(other.id_) { other.id_ = 0; }
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        // Still held: taken, and neither released nor cleared since.
        bool held() const;
        // Lets go of this hold; nothing when it holds nothing.
        void release();

      private:
        friend class InputHolds;
        explicit Hold(unsigned id) : id_(id) {}
        unsigned id_ = 0;
    };

    static InputHolds* getInstance();

    // A new hold for `owner`, a short name for logs and the script's `dump`.
    [[nodiscard]] Hold take(std::string owner);
    // The same, shareable, for a hold carried by a scheduled action: it is let go when the last
    // copy goes, so an action dropped before it runs cannot leave the board held.
    [[nodiscard]] std::shared_ptr<Hold> takeShared(std::string owner);

    // Some hold is held: the board and the hall's buttons refuse input.
    bool any() const { return !holds_.empty(); }
    // Some hold other than `mine` is held (for a holder that may act through its own hold).
    bool anyBut(const Hold& mine) const { return holds_.size() > (mine.held() ? 1u : 0u); }
    // Owners of the holds held, oldest first (one entry per hold).
    std::vector<std::string> owners() const;
    // Lets go of every hold, for a fresh state between tests; the Holds still around hold nothing.
    void clear() { holds_.clear(); }

  private:
    InputHolds() = default;
    void release(unsigned id);
    bool holds(unsigned id) const;

    struct Entry {
        unsigned id;
        std::string owner;
    };
    std::vector<Entry> holds_;
    unsigned lastId_ = 0;
};
