/*
 * Runs dj::runMain with an AppDelegate that lives until it returns.
 */
#include "Classes/AppDelegate.h"
#include "app/App.h"

int main(int argc, char** argv) {
    AppDelegate application;
    return dj::runMain(argc, argv, application);
}
