#include "app/App.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
    dj::GameApp application;
    return dj::runMain(argc, argv, application);
}
