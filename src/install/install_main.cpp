/*
 * Passes the command line to RunInstaller and returns its result.
 */
#include "install_program.h"

int main(int argc, char** argv)
{
    return install::RunInstaller(argc, argv);
}
