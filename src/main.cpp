#include "app/startup.h"
#include "pages/register_tools.h"

int main(int argc, char** argv)
{
    pages::RegisterTools();
    return app::RunProgram(argc, argv);
}
