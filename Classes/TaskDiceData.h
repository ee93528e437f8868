#pragma once

// One pre-filled die of a task board.
struct TaskDiceData {
    int tag = 0;       // station tag, 10 x row + column
    int diceType = 0;  // die value 1..7
};
