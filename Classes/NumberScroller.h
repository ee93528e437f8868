#pragma once
#include <vector>

#include "Classes/NumberColumn.h"
#include "engine/core/Node.h"
#include "engine/core/Types.h"

// A rolling counter: a row of digit columns behind one clipping window one digit high.
class NumberScroller : public eng::Node {
  public:
    static NumberScroller* create(int columns, int width, int height, int gap, const eng::Color3B& color);
    using eng::Node::init;
    bool init(int columns, int width, int height, int gap, const eng::Color3B& color);

    // Each column rolls to its decimal digit of n, the last column holding the units.
    void setNumber(int n);
    int getNumber() const { return number; }
    // Seconds each column's change takes.
    void setTime(float seconds);
    float getTime() const { return time; }
    const std::vector<NumberColumn*>& getColumns() const { return columnNodes; }

  private:
    int columns = 0;
    int width = 0;
    int height = 0;
    int gap = 0;
    float time = 1;
    int number = 0;
    std::vector<NumberColumn*> columnNodes;  // children of the container, left to right
    eng::Node* container = nullptr;
};
