// Sys_Init and the portable main.
#include "foundation/start.h"
#include "foundation/math_tables.h"

void Sys_Init()
{
    Base_InitGlobals(1); // freed at exit
    // The CRC-32 table is built at compile time; nothing to do for it here.
    SYS_LAYERS* layers = Sys_GetLayers();
    if (layers->fileSystemRegister) layers->fileSystemRegister();
    // Folders are tried before skin archives.
    if (layers->addResourceSources) layers->addResourceSources();
}

int Sys_Main(int argc, char** argv)
{
    SYS_LAYERS* layers = Sys_GetLayers();
    Math_BuildCircleTable();
    if (layers->setDefaultFontName) layers->setDefaultFontName("tahoma");
    if (!layers->windowInit || !layers->windowInit()) return 1;
    Math_BuildTrigTables();
    Math_BuildRecipTable();
    int result = layers->appMain ? layers->appMain(argc, argv) : 0;
    if (layers->fileSystemUnregister) layers->fileSystemUnregister();
    if (layers->windowShutdown) layers->windowShutdown();
    return result;
}
