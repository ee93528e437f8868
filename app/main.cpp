#include "app/App.h"
#include "app/EmptyApp.h"

int main(int argc, char** argv) {
    dj::EmptyApp application;  // the game's start-up class takes its place
    return dj::runMain(argc, argv, application);
}
