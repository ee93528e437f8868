#pragma once
#include <array>
#include <vector>

#include "Classes/TaskDiceData.h"

// One day of the task calendar: its three task levels, each list indexed by the task index 0..2.
struct OneTaskData {
    static constexpr int kTasks = 3;
    std::array<int, kTasks> taskType{};                      // goal kind 1..11
    std::array<int, kTasks> propNum{};                       // goal dice asked for
    std::array<bool, kTasks> isPass{};                       // the task has been won
    std::array<std::vector<TaskDiceData>, kTasks> diceData;  // the pre-filled board
};
