// Device resolutions: named screen sizes for the project. Eleven factory
// records built into the editor and the user's own records, kept in the
// preference "UserResolutions". The toolbar's 'size' combo lists them;
// choosing one changes the project size as an undoable edit, optionally
// stretching every object; its last item opens "Manage Resolutions", where
// user records are added, edited and deleted.
#pragma once

#include "foundation/base.h"
#include "foundation/list.h"
#include "foundation/str.h"
#include "windows/custom_window.h"

struct XML_TAG;
struct COMBOITEM;
struct ENGINE;

struct DeviceResolution;
struct DEVICE_RESOLUTION_LIST : list<DEVICE_RESOLUTION_LIST, DeviceResolution> {};

struct DeviceResolution : element<DEVICE_RESOLUTION_LIST, DeviceResolution> {
    cstring<128> name; // at most 127 bytes
    u32 width = 0;     // layout points
    u32 height = 0;
};

// The two lists the product plug-in owns, and the last chosen record.
struct DEVICE_RESOLUTIONS {
    DEVICE_RESOLUTION_LIST factory; // the eleven static records, linked by Resolution_LinkFactory
    DEVICE_RESOLUTION_LIST user;    // heap records, in the order read or added
    // Only compared with the lists, never followed; forgotten when its
    // record is deleted.
    const DeviceResolution* remembered = nullptr;
    // The project size the combo last followed (Resolution_FollowProjectSize).
    u32 followedWidth = 0, followedHeight = 0;
};

// The product plug-in's lists.
extern DEVICE_RESOLUTIONS Tavik_Resolutions;

constexpr i32 RESOLUTION_FACTORY_COUNT = 11;
extern DeviceResolution Resolution_FactoryRecords[RESOLUTION_FACTORY_COUNT];

constexpr u32 RESOLUTION_MIN = 32;
constexpr u32 RESOLUTION_MAX = 16384;
constexpr u32 RESOLUTION_COMBO_ID = FOURCC("size");
constexpr i32 RESOLUTION_NAME_BYTES = 127;
constexpr COLOR RESOLUTION_INVALID_COLOR = 0x800000;

// ---- Lists and preference -------------------------------------------------------------

// Start-up: appends the eleven factory records to the factory list (once).
void Resolution_LinkFactory(DEVICE_RESOLUTIONS* resolutions);
// The Xml_Parse callback of the preference text; context: the DEVICE_RESOLUTIONS.
// "UserResolution" tags with a name and a width and height (clamped to
// 32..16384) become user records; names keep up to 127 bytes, cut on a
// character boundary.
int Resolution_ReadUserResolution(XML_TAG* tag, void* context, i32 event);
// Parses the preference text into the user list (nothing for null or "").
void Resolution_ReadUserResolutions(DEVICE_RESOLUTIONS* resolutions, const char* text);
// Appends every user record as <UserResolution name="%s" width="%d" height="%d"/>,
// the name escaped ('"' and '\'), removing and freeing each as it goes.
void Resolution_WriteUserResolutions(DEVICE_RESOLUTIONS* resolutions, string* out);
// OnInit step 3: the factory records linked and "UserResolutions" read.
void Resolution_Load(DEVICE_RESOLUTIONS* resolutions);
// OnExit step 1: "UserResolutions" written and the user records freed.
void Resolution_Save(DEVICE_RESOLUTIONS* resolutions);
// Frees every user record.
void Resolution_FreeUser(DEVICE_RESOLUTIONS* resolutions);
// 1 for a record linked in the factory list.
int Resolution_IsFactory(const DEVICE_RESOLUTIONS* resolutions, const DeviceResolution* record);
// 1 when the record is in the factory or the user list.
int Resolution_IsListed(const DEVICE_RESOLUTIONS* resolutions, const DeviceResolution* record);
// The first record (factory list first, then user list) of that size, or null.
DeviceResolution* Resolution_FindSize(const DEVICE_RESOLUTIONS* resolutions, u32 width, u32 height);
// A user record appended with that name and size; null when out of memory.
DeviceResolution* Resolution_AddUser(DEVICE_RESOLUTIONS* resolutions, const char* name, u32 width, u32 height);
// Unlinks and frees a user record (a factory record stays); forgets it when remembered.
void Resolution_DeleteUser(DEVICE_RESOLUTIONS* resolutions, DeviceResolution* record);

// ---- The combo --------------------------------------------------------------------------

// Clears the combo, adds the factory records, the user records ("Manage..."
// last, no data) and shows the project size as Resolution_SelectProjectSize does.
void Resolution_FillCombo(DEVICE_RESOLUTIONS* resolutions, WINDOW* combo);
// The project hooks' resolution step: selects, without notification, the
// first record (factory before user) of the project size; when none has it,
// nothing is selected and the field reads the size ("1000 x 800").
void Resolution_SelectProjectSize(DEVICE_RESOLUTIONS* resolutions, WINDOW* combo);
// After a new or loaded project and after every applied edit: the project
// size is noted. When an edit changed it (an undo or redo of a size change)
// and the remembered record has another size, the record of the new size
// (factory before user, or none) is remembered instead, so that closing
// "Manage Resolutions" without a change does not bring an undone size back.
void Resolution_FollowProjectSize(DEVICE_RESOLUTIONS* resolutions, u32 width, u32 height, int edited);
// The text of a size without a record: "%u x %u".
void Resolution_SizeText(u32 width, u32 height, char* out, size_t size);

// The 'size' branch of TavikPlugin::OnItemSelected: item is the chosen combo
// item (the selection message's second parameter). A record: remembered and
// applied when its size differs; "Manage...": the dialog, the combo refilled
// and the target applied (the remembered record while listed, else the
// record of the project size, else the first entry). Returns 1.
int Resolution_OnSizeSelected(DEVICE_RESOLUTIONS* resolutions, COMBOITEM* item);
// Changes the project size to the record's (asking whether to stretch when
// the project has an interface) and commits the edit; combo (may be null) is
// set back on Cancel. 1 when an edit was committed.
int Resolution_ChangeProjectSize(DEVICE_RESOLUTIONS* resolutions, WINDOW* combo, const DeviceResolution* record);
// The "Stretch Template" redo text: the PROJECT element with stretch="1",
// then, for every window below the interfaces that the runtime's stretch
// would leave 0 wide or high, an element giving it size 1 there.
int Resolution_WriteStretchRedo(ENGINE* engine, u32 width, u32 height, string* out);

// ---- Manage Resolutions -----------------------------------------------------------------

// Runs "Manage Resolutions" modally under parent (the main window when null),
// applies the pending field edits and destroys it.
void Resolution_RunManager(DEVICE_RESOLUTIONS* resolutions, WINDOW* parent);
// The dialog frame ("Manage Resolutions", 400 x 400, centred) with its panel;
// Resolution_RunManager runs it. Null when it cannot be made.
WINDOW* Resolution_CreateManager(DEVICE_RESOLUTIONS* resolutions, WINDOW* parent);
// The frame's procedure: Escape closes, a close ends the modal loop with 1.
long ResolutionManager_Message(WINDOW* frame, int message, long a, long b, long c);

constexpr u32 RESOLUTION_FACTORY_LIST_ID = FOURCC("fact");
constexpr u32 RESOLUTION_USER_LIST_ID = FOURCC("user");
constexpr u32 RESOLUTION_NAME_ID = FOURCC("name");
constexpr u32 RESOLUTION_WIDTH_ID = FOURCC("widt");
constexpr u32 RESOLUTION_HEIGHT_ID = FOURCC("heig");
constexpr u32 RESOLUTION_NEW_ID = FOURCC("add ");
constexpr u32 RESOLUTION_DELETE_ID = FOURCC("dele");

// The panel of the dialog: the factory and user lists, the name, width and
// height fields of the selected user record, "New" and "Delete".
struct DeviceResolutionManagerWindow : CUSTOMWINDOW {
    DEVICE_RESOLUTIONS* resolutions = nullptr;
    WINDOW* factoryList = nullptr;
    WINDOW* userList = nullptr;
    WINDOW* nameField = nullptr;
    WINDOW* widthField = nullptr;
    WINDOW* heightField = nullptr;
    WINDOW* newButton = nullptr;
    WINDOW* deleteButton = nullptr;
    DeviceResolution* selected = nullptr;

    void OnCreate() override;
    long OnMessage(int message, long a, long b, long c) override;

    // Enables the controls for the selection and marks invalid numbers red;
    // with commit, valid changed fields go into the record, else the fields
    // are reloaded from it.
    void validateFields(int commit);
    // Fills the fields from the record, selects its row (the other list's
    // selection cleared) and updates the controls; null selects nothing.
    void selectRecord(DeviceResolution* record);
    void fillLists();
    void addRecord();
    void deleteSelected();
};
