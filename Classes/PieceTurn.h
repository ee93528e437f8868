#pragma once
#include <string>

// The four turn states of a two-dice piece. Each names the side of the piece its first die is on
// and gives the station offset from the first die's station to the second's (rows are 10 apart).
// A tap turns the first die clockwise, so each state is followed by the next one in the table.
struct PieceTurn {
    // Die places in the piece's own space (GameState pieceSlots), indexed like this.
    enum Slot { Above, Right, Below, Left };

    const char* name;
    int offset;
    Slot first, second;

    // Any other state has this offset, which reaches no station.
    static constexpr int kNoStation = 99;

    static const PieceTurn* find(const std::string& name);
    // The state a tap turns `turn` into.
    static const PieceTurn& next(const PieceTurn& turn);
    static int offsetOf(const std::string& name) {
        const PieceTurn* turn = find(name);
        return turn ? turn->offset : kNoStation;
    }
};

inline constexpr PieceTurn kPieceTurns[] = {{"Top", -10, PieceTurn::Above, PieceTurn::Below},
                                            {"Right", -1, PieceTurn::Right, PieceTurn::Left},
                                            {"Down", 10, PieceTurn::Below, PieceTurn::Above},
                                            {"Left", 1, PieceTurn::Left, PieceTurn::Right}};

inline const PieceTurn* PieceTurn::find(const std::string& name) {
    for (const PieceTurn& turn : kPieceTurns)
        if (name == turn.name) return &turn;
    return nullptr;
}

inline const PieceTurn& PieceTurn::next(const PieceTurn& turn) {
    constexpr size_t count = sizeof kPieceTurns / sizeof kPieceTurns[0];
    return kPieceTurns[(static_cast<size_t>(&turn - kPieceTurns) + 1) % count];
}
