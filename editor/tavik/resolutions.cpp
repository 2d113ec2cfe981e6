// Device resolutions (early stub: the surface only).
#include "editor/tavik/resolutions.h"

DEVICE_RESOLUTIONS Tavik_Resolutions;
DeviceResolution Resolution_FactoryRecords[RESOLUTION_FACTORY_COUNT];

void Resolution_LinkFactory(DEVICE_RESOLUTIONS*) {}
int Resolution_ReadUserResolution(XML_TAG*, void*, i32) { return 0; }
void Resolution_ReadUserResolutions(DEVICE_RESOLUTIONS*, const char*) {}
void Resolution_WriteUserResolutions(DEVICE_RESOLUTIONS*, string*) {}
void Resolution_Load(DEVICE_RESOLUTIONS*) {}
void Resolution_Save(DEVICE_RESOLUTIONS*) {}
void Resolution_FreeUser(DEVICE_RESOLUTIONS*) {}
int Resolution_IsFactory(const DEVICE_RESOLUTIONS*, const DeviceResolution*) { return 0; }
int Resolution_IsListed(const DEVICE_RESOLUTIONS*, const DeviceResolution*) { return 0; }
DeviceResolution* Resolution_FindSize(const DEVICE_RESOLUTIONS*, u32, u32) { return nullptr; }
DeviceResolution* Resolution_AddUser(DEVICE_RESOLUTIONS*, const char*, u32, u32) { return nullptr; }
void Resolution_DeleteUser(DEVICE_RESOLUTIONS*, DeviceResolution*) {}
void Resolution_FillCombo(DEVICE_RESOLUTIONS*, WINDOW*) {}
void Resolution_SelectProjectSize(DEVICE_RESOLUTIONS*, WINDOW*) {}
int Resolution_OnSizeSelected(DEVICE_RESOLUTIONS*, COMBOITEM*) { return 1; }
int Resolution_ChangeProjectSize(DEVICE_RESOLUTIONS*, WINDOW*, const DeviceResolution*) { return 0; }
int Resolution_WriteStretchRedo(ENGINE*, u32, u32, string*) { return 0; }
void Resolution_RunManager(DEVICE_RESOLUTIONS*, WINDOW*) {}
WINDOW* Resolution_CreateManager(DEVICE_RESOLUTIONS*, WINDOW*) { return nullptr; }
long ResolutionManager_Message(WINDOW*, int, long, long, long) { return 0; }

void DeviceResolutionManagerWindow::OnCreate() {}
long DeviceResolutionManagerWindow::OnMessage(int message, long a, long b, long c)
{
    return CUSTOMWINDOW::OnMessage(message, a, b, c);
}
void DeviceResolutionManagerWindow::validateFields(int) {}
void DeviceResolutionManagerWindow::selectRecord(DeviceResolution*) {}
void DeviceResolutionManagerWindow::fillLists() {}
void DeviceResolutionManagerWindow::addRecord() {}
void DeviceResolutionManagerWindow::deleteSelected() {}
