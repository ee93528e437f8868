#include <cstdio>

int main(int argc, char** argv) {
    std::puts("dicejar");
    return 0;
}
