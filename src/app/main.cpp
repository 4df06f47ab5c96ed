#include "app/Application.h"

int main(int argc, char** argv)
{
    return tarvela::runTarvela(argc, argv);
}
