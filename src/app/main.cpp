/*
 * Runs the application to its end, then returns finishProcess's result as exit code.
 */
#include "app/Application.h"
#include "data/FbClient.h"

int main(int argc, char** argv)
{
    return tarvela::FbClient::finishProcess(tarvela::runTarvela(argc, argv));
}
