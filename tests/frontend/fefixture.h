// A parsed layout for the front-end engine's tests: lines joined and parsed as the current
// layout, freed with the fixture.
#pragma once

#include "audio.h"
#include "fatal.h"
#include "fe.h"
#include "fedraw.h"
#include "felayout.h"
#include "fepointer.h"
#include "fewidget.h"
#include "mem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FeLayout : public ::testing::Test {
  protected:
    // The heap is shared by the suites in one program, so it is created only if none exists yet.
    static void SetUpTestSuite() {
        if (!ramheapexists()) initram();
    }
    void SetUp() override {
        // Fatal reports, audio journal and settings are globals, reset so that no test sees what
        // an earlier one left.
        fatalreports.store(0);
        AUDIO_journal = {};
        FE_settings = {};
    }
    void TearDown() override {
        FE_FreeLayout();
        FE_root = nullptr;
        FE_ResetPointerState();
    }
    // Replaces the current layout and points drawing, input and node lookup at the new root. The
    // joined text is a member, so the buffer handed to the parser outlives this call.
    FELAYOUTSTRUCT *parse(const std::vector<std::string> &lines) {
        FE_FreeLayout();
        text.clear();
        for (const std::string &l : lines) text += l + "\r\n";
        FELAYOUTSTRUCT *root = nullptr;
        // The function returns a value, so a fatal ASSERT cannot be used; after a failed parse it
        // carries on with whatever root holds.
        EXPECT_EQ(FE_ParseLayout(text.data(), int32_t(text.size()), &root, "test.fel"), 1);
        FE_root = root;
        FE_ResetPointerState();
        FE_inputRoot = root;
        FE_BuildDrawList(root);
        return root;
    }
    FELAYOUTSTRUCT *node(const char *name) { return FE_FindNode(FE_root, name); }
    // The audio commands heard since the fixture began, oldest first.
    static std::vector<int> sounds() {
        std::vector<int> out;
        // Reads at most 16 codes, even if the count is higher.
        for (int i = 0; i < AUDIO_journal.count && i < 16; i++)
            out.push_back(AUDIO_journal.codes[i]);
        return out;
    }
    std::string text;
};

// A button's four faces as layout lines, at the button's box.
inline std::vector<std::string> buttonLines(const std::string &name, int x, int y, int w, int h,
                                            const std::string &indent = " ") {
    const std::string box = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) +
                            "," + std::to_string(h);
    // The faces are indented one step deeper to become the button's children. Only BTN_NORMAL
    // starts with 0; the other three start hidden with -1. A box of 10, 20, 30, 40 gives
    // "Button:OK,0,10,20,30,40,1".
    return {indent + "Button:" + name + ",0," + box + ",1",
            indent + " Shape:BTN_NORMAL,0," + box + ",-1,BN,1",
            indent + " Shape:BTN_PRESSED,-1," + box + ",-1,BP,1",
            indent + " Shape:BTN_HIGHLIGHT,-1," + box + ",-1,BH,1",
            indent + " Shape:BTN_DISABLE,-1," + box + ",-1,BD,1"};
}

// The left list is taken by value, so appending changes neither operand and calls can be chained.
inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
