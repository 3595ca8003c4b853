/*
 * Runs the progman service and returns its result as exit code.
 */
#include "progman_service.h"

int main(int argc, char** argv)
{
    return install::RunProgmanService(argc, argv);
}
