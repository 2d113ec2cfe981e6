// TABLEVIEW: a vertical list of sections, each an optional header cell, rows
// and an optional footer cell. A cell shows an optional image at its left
// and a title and a detail to its right; its look comes from a value-type
// configuration whose state function derives the look for the current state
// (a pressed row is highlighted). A row dragged out reports its identifier.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/registration.h"
#include "render/bridge/label_view.h"
#include "render/resources/image_resource.h"

constexpr u32 TABLEVIEW_TAG = FOURCC("_WTV");

struct TableViewCellState {
    bool reserved1 = false;
    bool reserved2 = false;
    bool highlighted = false;
};

struct TableViewCellConfiguration;
using TableViewStateFunction =
    std::function<TableViewCellConfiguration(const TableViewCellConfiguration&, TableViewCellState)>;

struct TableViewTextStyle {
    COLOR color = 0x808080;
    i32 fontSize = 14;
    u32 alignment = 0x50;
    u32 wrapping = 10;
};

struct TableViewCellConfiguration {
    std::string title;
    std::string detail;
    std::shared_ptr<zvOskelBridge::ImageResource> image;
    TableViewTextStyle titleStyle;
    TableViewTextStyle detailStyle;
    COLOR imageTint = 0x808080;
    u32 reserved = 0;
    i32 imageWidth = 0, imageHeight = 0;
    COLOR background = 0x010101;
    i32 insetLeft = 6, insetTop = 6, insetRight = 6, insetBottom = 6;
    i32 imageSpacing = 12;
    i32 lineSpacing = 4;
    bool separatorShown = true;
    i32 separatorInset = 8;
    COLOR separatorColor = 0xC8FFFFFF;
    TableViewStateFunction stateFunction = TableView_DefaultStateFunction;

    static TableViewCellConfiguration TableView_DefaultStateFunction(const TableViewCellConfiguration& normal,
                                                                     TableViewCellState state);
};

struct TableViewRow {
    std::string identifier;
    TableViewCellConfiguration configuration;
};

struct TableViewSection {
    std::string title; // kept, not displayed
    std::optional<TableViewCellConfiguration> header;
    std::optional<TableViewCellConfiguration> footer;
    std::vector<TableViewRow> rows;
};

struct TableViewContent {
    std::vector<TableViewSection> sections;
    COLOR background = 0;
    bool dragEnabled = false;
};

// One cell of the table: its labels, image placement, configurations,
// state and frame (content coordinates).
struct TABLEVIEWCELL {
    zvOskelBridge::LabelView title;
    zvOskelBridge::LabelView detail;
    zvOskelBridge::ImagePlacement image{};
    GFXRECT titleRect{}, detailRect{};
    TableViewCellConfiguration normal;
    TableViewCellConfiguration effective;
    TableViewCellState state;
    GFXRECT frame{};
};

struct TABLEVIEWSECTION {
    std::string title;
    std::unique_ptr<TABLEVIEWCELL> header;
    std::vector<std::pair<std::string, std::unique_ptr<TABLEVIEWCELL>>> rows;
    std::unique_ptr<TABLEVIEWCELL> footer;
};

struct TABLEVIEWWINDOW : CONTROLWINDOW {
    COLOR background = 0;
    std::vector<TABLEVIEWSECTION> sections;
    bool dragEnabled = false;
    CURSOR* pendingDrag = nullptr;
};

void TableView_Register();
WINDOW* TableView_New();
void TableView_Delete(WINDOW* table);
long TableView_Message(WINDOW* table, int message, long a, long b, long c);
int TableView_Redraw(WINDOW* table, int width, int height);
TABLEVIEWWINDOW* TableView_Cast(WINDOW* window);
// Replaces the whole content by a copy of the description; lays out, repaints.
void TableView_Configure(WINDOW* table, const TableViewContent& content);
