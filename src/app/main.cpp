/*
 * Runs the program, then shuts down the database client if loaded.
 */
#include "app/Application.h"
#include "data/FbClient.h"

int main(int argc, char** argv)
{
    const int exitCode = tarvela::runTarvela(argc, argv);
    tarvela::FbClient::shutdownIfLoaded();
    return exitCode;
}
