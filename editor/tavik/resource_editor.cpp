// The "Edit Resource" dialog: its controls, its message procedure and the
// preview painter. Renames, scale changes and new pictures leave as edit pairs.
#include "editor/tavik/resource_editor.h"

#include <algorithm>

#include "controls/checkbox.h"
#include "controls/frame.h"
#include "controls/text_cut.h"
#include "controls/text_field.h"
#include "editor/edit_commit.h"
#include "editor/edit_text.h"
#include "editor/editor_document.h"
#include "editor/tavik/import.h"
#include "foundation/base64.h"
#include "foundation/error.h"
#include "foundation/file.h"
#include "foundation/mem.h"
#include "host/panels.h"
#include "render/bridge/font_metrics.h"
#include "render/gfx.h"
#include "render/resources/png.h"
#include "runtime/engine.h"
#include "windows/builder.h"
#include "windows/modal.h"

namespace {

// The colour of the separator lines between the dialog's rows.
constexpr COLOR LINE_COLOR = 0x282828;

// The resource being edited, set by ResEdit_Run. It is only read through ResEdit_GetResource, so a
// resource no longer in the engine's list reads as none.
ProjectResource* s_resource = nullptr;

ENGINE* ResEdit_Engine() { return Object_FindEngine(Editor_Document.rootDesign); }

// The field's text as the store would keep it: 63 bytes, cut on a character boundary.
void ResEdit_FieldName(WINDOW* field, string* out)
{
    const char* text = TextField_GetText(field);
    out->Clear();
    // Text_CutLength gives the byte count that fits RESEDIT_NAME_BYTES, so an over-long entry is
    // checked as the name it would be stored as.
    out->AppendBytes(text ? text : "", Text_CutLength(text, RESEDIT_NAME_BYTES));
}

// The define form of a new picture: name, type and data, no scale (back to 0).
bool ResEdit_WriteDefine(const ProjectResource* r, const u8* bytes, u32 size, string* out)
{
    out->Clear();
    out->Append("<RESOURCE name=\"");
    EditText_AppendQuoted(out, r->name.text);
    out->Append("\" type=\"png\" data=\"");
    // On a failed encode this returns false with out half written; ResEdit_Load then commits
    // nothing.
    if (!Mac_Base64Encode(out, bytes, size)) return false;
    out->Append("\"/>");
    return EditText_Complete(out);
}

// Reads a chosen file whole after checking that it fits and holds a PNG; an
// alert names the reason when it does not. The block is the caller's (Sys_Free).
u8* ResEdit_ReadPng(ENGINE* engine, const char* path, u32* size)
{
    // Room for the bytes in the budget, and for their Base64 text in an edit.
    u64 room = 0x40000000u;
    if (engine && engine->budgetCapacity)
        room = std::min<u64>(room, u64(engine->budgetCapacity) - std::min(engine->budgetUsed, engine->budgetCapacity));
    return TavikPlugin_ReadPng(path, room, size);
}

void ResEdit_Load(WINDOW* frame, ProjectResource* r)
{
    dstring path(1024);
    if (!Mac_OpenFileDialog("Select PNG", &path, "PNG Files", ".png")) return;
    u32 size = 0;
    // The last error is cleared so that Editor_ShowError reports a failure of this read and not an
    // older one.
    Sys_SetLastError(nullptr);
    u8* bytes = ResEdit_ReadPng(ResEdit_Engine(), path.text, &size);
    if (!bytes) {
        Editor_ShowError();
        return;
    }
    EditUndoText.Clear();
    // The undo is the resource's current form, written before the edit replaces it.
    ProjectResource_WriteXml(r, &EditUndoText, 255);
    bool encoded = ResEdit_WriteDefine(r, bytes, size, &EditRedoText);
    // The bytes are freed straight after encoding, whether or not encoding succeeded.
    Sys_Free(bytes);
    if (!encoded) {
        Editor_ShowError("Not enough memory for the edit");
        return;
    }
    Editor_CommitAction(&Editor_Document, "Update resource", &EditRedoText, &EditUndoText);
    // Rebuilt with sizeFlag 0: the controls are remade for the new picture while the frame keeps
    // its size.
    ResEdit_Update(frame, 0);
}

void ResEdit_NameEdited(WINDOW* frame, ProjectResource* r, int message)
{
    WINDOW* field = Window_FindById(frame, RESEDIT_NAME_ID);
    dstring text(128);
    ResEdit_FieldName(field, &text);
    // Checked on every change to colour the field; only MSG_CHANGE_END goes on to commit.
    int valid = ResEdit_IsValidName(ResEdit_Engine(), r, text.text);
    TextField_SetTextColor(field, valid ? 0 : RESEDIT_INVALID_COLOR);
    if (message != MSG_CHANGE_END) return;
    if (!valid) {
        // An invalid name at the end of editing is replaced by the stored one, and the colour is
        // reset.
        TextField_SetText(field, r->name.text);
        TextField_SetTextColor(field, 0);
        return;
    }
    // An unchanged name is no edit.
    if (r->name.CompareString(&text) == 0) return;
    dstring old(128);
    old.AssignString(&r->name);
    EditRedoText.Clear();
    EditUndoText.Clear();
    // If the rename pair cannot be written, the error is shown and nothing is committed.
    if (!ResEdit_WriteRenamePair(ResEdit_Engine(), &old, &text, &EditRedoText, &EditUndoText)) {
        Editor_ShowError();
        return;
    }
    Editor_CommitAction(&Editor_Document, "Rename resource", &EditRedoText, &EditUndoText);
}

void ResEdit_ScaleChecked(ProjectResource* r, long state)
{
    // Any nonzero check state counts as 1. Setting the box to the stored state commits nothing.
    u32 scale = state ? 1 : 0;
    if (scale == r->scale) return;
    EditRedoText.Clear();
    EditUndoText.Clear();
    EditRedoText.Append("<RESOURCE name=\"");
    EditText_AppendQuoted(&EditRedoText, r->name.text);
    EditRedoText.AppendFormat("\" rescale=\"%u\"/>", scale);
    EditUndoText.Append("<RESOURCE name=\"");
    EditText_AppendQuoted(&EditUndoText, r->name.text);
    // The undo restores the stored scale exactly, even when it is neither 0 nor 1.
    EditUndoText.AppendFormat("\" rescale=\"%u\"/>", r->scale);
    Editor_CommitAction(&Editor_Document, "Change resource scale", &EditRedoText, &EditUndoText);
}

} // namespace

void ResEdit_SetResource(ProjectResource* resource) { s_resource = resource; }

ProjectResource* ResEdit_GetResource()
{
    ENGINE* engine = ResEdit_Engine();
    if (!engine || !s_resource) return nullptr;
    // Membership is tested by address in the engine's resource list. A removed resource reads as
    // null, and every handler then does nothing.
    for (ProjectResource* r = ProjectResource_First(&engine->resourceSource); r; r = r->next)
        if (r == s_resource) return r;
    return nullptr;
}

int ResEdit_IsValidName(ENGINE* engine, const ProjectResource* resource, const char* text)
{
    // Null or empty text is invalid. The resource's own name counts as valid, so an unchanged
    // field is not marked red.
    if (!text || !*text || !resource) return 0;
    if (resource->name.Compare(text) == 0) return 1;
    dstring name(128);
    name.Assign(text);
    // Any other name is valid only when no resource already has it. Without an engine, every
    // non-empty name passes.
    return engine && ProjectResource_Lookup(&engine->resourceSource, &name) ? 0 : 1;
}

bool ResEdit_FitPreview(i32 bw, i32 bh, i32 width, i32 height, GFXRECT* out)
{
    if (bw <= 0 || bh <= 0 || width <= 0 || height <= 0 || !out) return false;
    i64 w, h;
    // Fits bw x bh inside width x height keeping the aspect ratio, comparing the cross products in
    // 64 bits. Example: 200 x 100 into 300 x 300 gives 60000 > 30000, so w = 300, h = 150, x = 0,
    // y = 75.
    if (i64(bw) * height <= i64(bh) * width) {
        h = height;
        w = i64(bw) * height / bh;
    } else {
        w = width;
        h = i64(bh) * width / bw;
    }
    out->x = i32((width - w) / 2);
    out->y = i32((height - h) / 2);
    out->width = i32(w);
    out->height = i32(h);
    return true;
}

int ResEdit_PaintPreview(WINDOW*, int width, int height)
{
    GFX_DRIVER* gfx = &Gfx_Driver;
    // The background is filled with colour 0, then a one-pixel border is drawn along all four
    // edges.
    gfx->FillRect(0, 0, width, height, 0);
    gfx->FillRect(0, 0, width, 1, RESEDIT_BORDER_COLOR);
    gfx->FillRect(0, height - 1, width, 1, RESEDIT_BORDER_COLOR);
    gfx->FillRect(0, 0, 1, height, RESEDIT_BORDER_COLOR);
    gfx->FillRect(width - 1, 0, 1, height, RESEDIT_BORDER_COLOR);
    ProjectResource* r = ResEdit_GetResource();
    if (!r) return 1;
    RESOURCE_ENTRY* entry = Resource_GetBitmap(&Resource_Manager, r->name.text);
    if (BITMAP* bitmap = entry ? static_cast<BITMAP*>(entry->data) : nullptr) {
        GFXRECT place;
        // The bitmap's size shifted right by scaleShift is the size fitted into the preview.
        if (ResEdit_FitPreview(bitmap->width >> bitmap->scaleShift, bitmap->height >> bitmap->scaleShift, width, height,
                               &place))
            gfx->DrawBitmapScaled(place.x, place.y, bitmap, place.width, place.height, 0, 0);
    }
    // The entry from Resource_GetBitmap is released whether or not it held a bitmap.
    Resource_Release(&Resource_Manager, entry);
    return 1;
}

void ResEdit_Update(WINDOW* frame, int sizeFlag)
{
    ProjectResource* r = ResEdit_GetResource();
    if (!r || !Window_IsWindow(frame)) return;
    // Every control is destroyed and built again, so the same code serves the first build and the
    // refresh after a new picture.
    Window_DestroyChildren(frame);
    zvOskelBridge::FontMetrics metrics(12u);
    // The row height is the 12-point font's line plus 8.
    i32 line = metrics.lineMetrics() + 8;
    i32 labelWidth = std::max(metrics.measure("W:").width, metrics.measure("H:").width);
    i32 sizeWidth = metrics.measure("12345678").width;
    i32 retinaWidth = metrics.measure("Retina XXXXX").width;
    i32 pointWidth = 0, pointHeight = 0;
    ProjectResource_PointSize(r, &pointWidth, &pointHeight);
    // Builds the setup for a disabled number field that shows value.
    auto sizeField = [](i32 value) {
        return [value](WINDOW* w) {
            TextField_SetMaxLength(w, RESEDIT_SIZE_CHARS);
            TextField_SetInt(w, value);
            Window_Enable(w, 0);
        };
    };

    StackBuilder content = StackBuilder::vertical(frame, 0, Window_MakeLayout(8, 8, 8, 8, LAYOUT_STRETCH));
    content
        .horizontalStack(0,
                         [&](StackBuilder& row) {
                             row.staticText(0, "Name:").fixed(metrics.measure("Name:").width);
                             row.textField(i32(RESEDIT_NAME_ID),
                                           [r](WINDOW* w) {
                                               TextField_SetMaxLength(w, RESEDIT_NAME_BYTES);
                                               TextField_SetText(w, r->name.text);
                                           })
                                 .flexible(1);
                         })
        .fixed(line);
    content.separator(0, LINE_COLOR);
    content.control("FRAME", 0, [](WINDOW* w) { Window_SetRedrawProc(w, ResEdit_PaintPreview); })
        .fixed(RESEDIT_PREVIEW_HEIGHT);
    content.separator(0, LINE_COLOR);
    i32 rowWidth = 0;
    content
        .horizontalStack(0,
                         [&](StackBuilder& row) {
                             row.staticText(0, "W:").fixed(labelWidth);
                             row.textField(0, sizeField(pointWidth)).fixed(sizeWidth);
                             row.staticText(0, "H:").fixed(labelWidth);
                             row.textField(0, sizeField(pointHeight)).fixed(sizeWidth);
                             row.custom(0).flexible(1);
                             row.separator(0, LINE_COLOR);
                             row.custom(0).flexible(1);
                             row.checkbox(i32(RESEDIT_SCALE_ID), "Retina",
                                          [r](WINDOW* w) { Checkbox_SetCheck(w, r->scale != 0); })
                                 .fixed(retinaWidth);
                             // The size row's total width decides the frame width below.
                             rowWidth = row.totalSize();
                         })
        .fixed(line);
    content.separator(0, LINE_COLOR);
    content
        .horizontalStack(0,
                         [](StackBuilder& row) {
                             row.button(RESEDIT_OK_ID, "OK").flexible(1);
                             row.button(i32(RESEDIT_LOAD_ID), "Load...").flexible(1);
                         })
        .fixed(line);
    // With sizeFlag 0, the frame keeps its current size and limits.
    if (!sizeFlag) return;
    // 8 is added on each side for the margins; the height also adds the title bar.
    i32 width = rowWidth + 16;
    i32 height = Frame_GetTitleBarHeight(frame) + content.totalSize() + 16;
    Window_SetSize(frame, width, height, 0);
    Window_CenterInParent(frame);
    // Equal minimum and maximum sizes keep the frame from being resized.
    frame->layout.minWidth = frame->layout.maxWidth = width;
    frame->layout.minHeight = frame->layout.maxHeight = height;
}

long ResEdit_Message(WINDOW* frame, int message, long a, long b, long c)
{
    switch (message) {
    case MSG_INIT:
        // Without a live resource the init returns 0.
        if (!ResEdit_GetResource()) return 0;
        Frame_SetStyle(frame, 0xCD);
        ResEdit_Update(frame, 1);
        return 1;
    case MSG_TEXT_CHANGED:
    case MSG_CHANGE_END:
        // Only the name field is handled here; other ids fall through to the class procedure.
        if (u32(a) != RESEDIT_NAME_ID) break;
        if (ProjectResource* r = ResEdit_GetResource()) {
            ResEdit_NameEdited(frame, r, message);
            return 1;
        }
        return 0;
    case MSG_ITEM_CHECKED:
        if (u32(a) != RESEDIT_SCALE_ID) break;
        if (ProjectResource* r = ResEdit_GetResource()) {
            ResEdit_ScaleChecked(r, c);
            return 1;
        }
        return 0;
    case MSG_BUTTON_PUSHED:
        if (u32(a) == RESEDIT_LOAD_ID) {
            if (ProjectResource* r = ResEdit_GetResource()) {
                ResEdit_Load(frame, r);
                return 1;
            }
            return 0;
        }
        // OK ends the modal loop with 1 and still reaches the class procedure.
        if (a == RESEDIT_OK_ID) Window_EndModal(frame, 1);
        break;
    default: break;
    }
    return Window_CallClassMessage(frame, message, a, b, c);
}

WINDOW* ResEdit_Create(WINDOW* parent)
{
    if (!ResEdit_GetResource()) return nullptr;
    WINDOW* frame = Window_Create("FRAME", "Edit Resource", parent, 0, {}, StackBuilder_DefaultLayout());
    if (!frame) return nullptr;
    Window_SetMessageProc(frame, ResEdit_Message, 1);
    return frame;
}

int ResEdit_Run(ProjectResource* resource)
{
    // Set before creating the frame, because ResEdit_Create and MSG_INIT both refuse when there is
    // no live resource.
    ResEdit_SetResource(resource);
    WINDOW* frame = ResEdit_Create(Editor_Document.mainWindow);
    if (!frame) return 0;
    int result = Window_DoModal(frame, nullptr, nullptr);
    if (Window_IsWindow(frame)) {
        // A name still being typed ends its edit while the dialog lives.
        Window_SetFocus(nullptr, 0);
        Window_Destroy(frame);
    }
    // Cleared afterwards so that no pointer to the resource is kept between runs.
    ResEdit_SetResource(nullptr);
    return result;
}
