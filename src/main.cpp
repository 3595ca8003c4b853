/*
 * Registers both tool sets before the program runs; its result becomes the exit code.
 */
#include "app/startup.h"
#include "links/register_tools.h"
#include "pages/register_tools.h"

int main(int argc, char** argv)
{
    links::RegisterTools();
    pages::RegisterTools();
    return app::RunProgram(argc, argv);
}
