// The manager overlay's layout rules on the built overlay and on mutated copies of it: a panel
// pushed off the screen, a chat-list widget made unfocusable, a field view too small for its
// transform, a field-page button outside the drop corner, a picture drawing with a text
// colour, a picture of another palette, a grid too narrow or too short for what it shows and
// a grid whose headers its font makes wider than their columns, a grid with a header font of
// its own, a hitting-chart list short of its last frame and a button face without its label
// each fail, naming the widget or picture.
#include "laymanager.h"

#include "big.h"
#include "loadfile.h"
#include "mem.h"
#include "shape.h"
#include "shapedepth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace {

class ManagerLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *install = std::getenv("QV_INSTALL");
        const std::filesystem::path file =
            std::filesystem::path(install ? install : "") / "frontend" / "zemanage.big";
        if (!install || !std::filesystem::exists(file)) GTEST_SKIP() << "no install tree (run qvdata)";
        if (!ramheapexists()) initram();
        void *block = loadfilequiet(file.c_str(), 0);
        ASSERT_NE(block, nullptr);
        auto entry = [&](const char *name) {
            int32_t offset = 0, size = 0;
            EXPECT_NE(searchbigentry(block, name, 0, &offset, &size), nullptr) << name;
            return std::string(static_cast<const char *>(block) + offset, size_t(size));
        };
        fel = entry("emanager.fel");
        banks["emanage"] = entry("emanage.fsh");
        banks["empitch"] = entry("empitch.fsh");
        banks["emchart"] = entry("emchart.fsh");
        for (const char *name : {"fe10.ffn", "fe9c.ffn"})
            ASSERT_TRUE(LAYCHECK_ReadFont(entry(name), fonts[name])) << name;
        releasememadr(block);
        // fe12 is shared by every screen: a file of its own beside the archives.
        std::ifstream shared(file.parent_path() / "fe12.ffn", std::ios::binary);
        const std::string fe12{std::istreambuf_iterator<char>(shared), {}};
        ASSERT_TRUE(LAYCHECK_ReadFont(fe12, fonts["fe12.ffn"]));
    }
    // The emitted line of a node, replaced by the same line with one field changed.
    static void setfield(std::string &text, const std::string &head, int field, int value) {
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        size_t start = at;
        for (int k = 0; k < field; k++) start = text.find(',', start) + 1;
        const size_t end = text.find_first_of(",\r\n", start);
        text.replace(start, end - start, std::to_string(value));
    }
    // The pixels of a bank's picture.
    static uint8_t *pixels(std::string &bank, int index) {
        const SHAPEHEADER *s = getshapeindexin(bank.data(), int32_t(bank.size()), uint32_t(index));
        return s ? const_cast<uint8_t *>(shapepixels(s)) : nullptr;
    }
    std::string fel;
    std::map<std::string, std::string> banks;
    std::map<std::string, LAYCHECK_Font> fonts;
};

TEST_F(ManagerLayout, TheBuiltOverlayPassesAndEachFaultIsNamed) {
    std::string error;
    EXPECT_TRUE(LAYCHECK_ManagerOverlay(fel, banks, fonts, error)) << error;
    struct Case {
        const char *what;
        std::function<void(std::string &, std::map<std::string, std::string> &)> mutate;
        const char *says;
    };
    const Case cases[] = {
        {"a bottom panel laid out too low", [](std::string &t, auto &) {
             setfield(t, "Group:OFFCONTROLGRP,", 3, 300);
         }, "the panel OFFCONTROLGRP leaves the screen in state 2"},
        {"a top panel slid wholly away", [](std::string &t, auto &) {
             setfield(t, "Group:OFFDEFPITCHGRP,", 3, -10);
         }, "the panel OFFDEFPITCHGRP leaves the screen in state 1"},
        {"a start button that takes no focus", [](std::string &t, auto &) {
             setfield(t, "Button:OFFSTART,", 6, 0);
         }, "the chat-list widget OFFSTART is not focusable"},
        {"a panel button that takes no focus", [](std::string &t, auto &) {
             setfield(t, "Button:DEFALIGNUP,", 6, 0);
         }, "the chat-list widget DEFALIGNUP is not focusable"},
        {"an infield view no wider than its margins", [](std::string &t, auto &) {
             setfield(t, "Shape:DEFIFFIELD,", 4, 70);
         }, "the field view DEFIFFIELD is too small for its transform"},
        {"an infield view no taller than its margins", [](std::string &t, auto &) {
             setfield(t, "Shape:DEFIFFIELD,", 5, 42);
         }, "the field view DEFIFFIELD is too small for its transform"},
        {"an outfield view no taller than its margins", [](std::string &t, auto &) {
             setfield(t, "Shape:OFFDEFFIELD,", 5, 16);
         }, "the field view OFFDEFFIELD is too small for its transform"},
        {"a field-page button left of the drop corner", [](std::string &t, auto &) {
             setfield(t, "Button:DEFIFBUTTON,", 2, 300);
         }, "the field-page button DEFIFBUTTON leaves the drop corner"},
        {"a field-page button above the drop corner", [](std::string &t, auto &) {
             setfield(t, "Button:DEFOFBUTTON,", 3, 320);
         }, "the field-page button DEFOFBUTTON leaves the drop corner"},
        {"a grid narrower than its widest columns", [](std::string &t, auto &) {
             setfield(t, "DataGrid:OFFDEFDG,", 4, 150);
         }, "the data grid OFFDEFDG is 150 pixels wide; its widest columns need 195"},
        {"a roster grid short of its fullest page", [](std::string &t, auto &) {
             setfield(t, "DataGrid:OFFDG,", 14, 20);
         }, "the data grid OFFDG holds 21 rows; its fullest page needs 30"},
        {"a bullpen grid short of its fullest page", [](std::string &t, auto &) {
             setfield(t, "DataGrid:DEFOFFDG,", 14, 27); // body rows: the header row comes on top
         }, "the data grid DEFOFFDG holds 28 rows; its fullest page needs 29"},
        {"a grid with too few columns", [](std::string &t, auto &) {
             setfield(t, "DataGrid:OFFEXTDG,", 15, 8);
         }, "the data grid OFFEXTDG has 8 columns; its widest set has 9"},
        {"a mound grid in the page's wider font", [](std::string &t, auto &) {
             setfield(t, "DataGrid:OFFDEFMDG,", 6, 0); // header font
             setfield(t, "DataGrid:OFFDEFMDG,", 13, 0); // body font
         }, "OFFDEFMDG: the header \"ON THE MOUND\" is 80 pixels wide"},
        {"a roster grid with headers in a font of their own", [](std::string &t, auto &) {
             setfield(t, "DataGrid:DEFDG,", 6, 1); // header font
         }, "the data grid DEFDG has a header font of its own"},
        {"a hitting-chart list short of its last frame", [](std::string &t, auto &) {
             setfield(t, "ShapeList:OFFHZONEUL,", 7, 25);
         }, "the hitting-chart list OFFHZONEUL stops short of frame 25"},
        {"a pressed face without the label of its normal face", [](std::string &t, auto &) {
             const size_t face = t.find("BTN_PRESSED", t.find("Button:OFFSTART,"));
             const size_t label = t.find("LABEL", face);
             t.replace(label, 5, "LABLE");
         }, "the button OFFSTART loses its label on its BTN_PRESSED face"},
        {"a picture drawing with a text colour", [](std::string &, auto &b) {
             pixels(b["empitch"], 3)[40] = 245;
         }, "of empitch.fsh draws with the text colour 245"},
        {"a picture of another palette", [](std::string &, auto &b) {
             std::string &bank = b["emanage"];
             const SHAPEHEADER *s = getshapeindexin(bank.data(), int32_t(bank.size()), 5);
             const SHAPEHEADER *clut = getshapeclut(s);
             ASSERT_NE(clut, nullptr);
             ASSERT_NE(clut, s);
             // The colour table's first entry after its header.
             const_cast<uint8_t *>(shapepixels(clut))[0] ^= 0x55;
         }, "of emanage.fsh leaves the overlay's palette"},
    };
    for (const Case &c : cases) {
        std::string text = fel;
        std::map<std::string, std::string> b = banks;
        c.mutate(text, b);
        error.clear();
        EXPECT_FALSE(LAYCHECK_ManagerOverlay(text, b, fonts, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
