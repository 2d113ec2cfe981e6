// Sys_Init and the portable main.
#include "foundation/start.h"
#include "foundation/sys.h"
#include "render/resource.h"

void Sys_Init()
{
    Base_InitGlobals(1); // freed at exit
    // The CRC-32 table is built at compile time; nothing to do for it here.
    Sys_GetLayers()->fileSystemRegister();
    // Folders are tried before skin archives.
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerDir);
    Resource_AddSourceHandler(&Resource_Manager, new SourceHandlerArchive);
}

int Sys_Main(int argc, char** argv)
{
    SYS_LAYERS* layers = Sys_GetLayers();
    Math_BuildCircleTable();
    Resource_SetDefaultFontName(&Resource_Manager, "tahoma");
    if (!layers->windowInit()) return 1;
    Math_BuildTrigTables();
    Math_BuildRecipTable();
    int result = layers->appMain ? layers->appMain(argc, argv) : 0;
    layers->fileSystemUnregister();
    layers->windowShutdown();
    return result;
}
