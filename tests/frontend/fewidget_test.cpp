// Widget operations: tree walks, showing and hiding, button faces, scroll bars with their
// slider and links, spinners and radio groups.
#include "fefixture.h"

#include <cstring>

namespace {

// Checks the front end's widget functions against one small screen that the fixture parses anew
// for each test. A test finds nodes by name, calls a function on them, then reads the outcome from
// the node's own fields, mainly value, position, face and text, and from the recorded sounds. The
// value field serves several roles: the button state, the scroll position, the picture frame, and
// -1 for a hidden node. Steps within a test build on each other, so their order matters.
class Widgets : public FeLayout {
  protected:
    void SetUp() override {
        FeLayout::SetUp();
        // Leading spaces give the depth in the tree: DEEP lies in INNER, INNER in OUTER. The
        // two-space prefix puts the arrow buttons inside VBAR and PICK, so their place among the
        // children is part of what the tests rely on.
        parse(std::vector<std::string>{"Screen:S,0,0,0,640,480,0", " Group:OUTER,0,0,0,640,480,0",
                                       "  Group:INNER,0,10,10,100,100,0",
                                       "   Text:DEEP,0,20,20,50,10,0,0,-1,deep,0"} +
              buttonLines("OK", 100, 100, 120, 30) +
              std::vector<std::string>{
                  " VertSB:VBAR,0,300,0,24,150,5,1,LIST",
                  "  Rect:SB_BAR,0,300,24,12,100,1,90,90,90,0,0,0,0,0,0,0,0,256",
                  "  Shape:SB_SLIDER,0,300,24,12,20,-1,SL,1",
              } +
              buttonLines("SB_UP", 300, 0, 24, 24, "  ") +
              buttonLines("SB_DOWN", 300, 124, 24, 24, "  ") +
              std::vector<std::string>{" ShapeList:LIST,0,400,0,50,50,-1,5,1",
                                       " Group:PICK,0,0,300,200,30,0"} +
              buttonLines("LEFT", 0, 300, 20, 20, "  ") +
              buttonLines("RIGHT", 40, 300, 20, 20, "  ") +
              std::vector<std::string>{"  Text:VALUE,0,80,300,60,20,0,0,-1,,1"} +
              buttonLines("R1", 0, 400, 20, 20) + buttonLines("R2", 40, 400, 20, 20) +
              buttonLines("R3", 80, 400, 20, 20) + std::vector<std::string>{"END"});
    }
};

TEST_F(Widgets, TreeWalks) {
    FELAYOUTSTRUCT *deep = node("DEEP");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->kind, FE_TEXT);
    EXPECT_EQ(node("NOSUCH"), nullptr);
    EXPECT_EQ(FE_FindNodeNth(FE_root, "", 0), FE_root);
    // Match 0 is the normal face of OK, which comes earlier in the tree. Match 1 belongs to SB_UP,
    // the third child of VBAR after SB_BAR and SB_SLIDER.
    EXPECT_EQ(FE_FindNodeNth(FE_root, "BTN_NORMAL", 1),
              node("VBAR")->child->sibling->sibling->child);
    EXPECT_EQ(FE_FindNodeOfKind(FE_root, FE_VERTSB, 0), node("VBAR"));
    // Kind -1 matches every kind, and the start node counts: root 0, OUTER 1, INNER 2, DEEP 3.
    EXPECT_EQ(FE_FindNodeOfKind(FE_root, -1, 3), deep);
    // Here the start node is not counted: SB_BAR is 0 and SB_SLIDER is 1.
    EXPECT_EQ(FE_NthNodeInSubtree(node("VBAR"), 1), node("SB_SLIDER"));
    EXPECT_EQ(FE_ParentOf(deep), node("INNER"));
}

TEST_F(Widgets, JournalNamesWhatScreensAskFor) {
    FE_findJournal = {};
    FE_findJournal.on = true;
    node("OK");
    // A name that finds nothing is recorded too; only the lookup made after the journal is off is
    // missing from the list.
    node("NOSUCH");
    FE_findJournal.on = false;
    node("LIST");
    EXPECT_EQ(FE_findJournal.names, (std::vector<std::string>{"OK", "NOSUCH"}));
}

TEST_F(Widgets, ShowHideAndMove) {
    FELAYOUTSTRUCT *inner = node("INNER");
    // Cleared first, so a mark seen afterwards can only come from the calls below.
    inner->redrawMark = 0;
    FE_ShowNode(inner); // already shown: nothing
    EXPECT_EQ(inner->redrawMark, 0);
    FE_HideNode(inner);
    EXPECT_EQ(inner->value, -1);
    FE_HideNode(inner); // already hidden: nothing
    EXPECT_EQ(inner->value, -1);
    FE_BuildDrawList(FE_root);
    for (int i = 0; i < FE_drawCount; i++)
        EXPECT_NE(FE_drawList[i], node("DEEP")) << "hidden subtree drawn";
    FE_ShowNode(inner);
    EXPECT_EQ(inner->value, 0);
    EXPECT_EQ(inner->redrawMark, 1);

    // The arguments are offsets, not a target: 10 + 5 = 15 and 10 - 3 = 7. Children hold screen
    // coordinates, so DEEP has to shift along, from 20 to 25.
    FE_MoveNode(inner, 5, -3);
    EXPECT_EQ(inner->x, 15);
    EXPECT_EQ(inner->y, 7);
    EXPECT_EQ(node("DEEP")->x, 25);
    EXPECT_EQ(node("OK")->x, 100) << "a sibling is not moved";
}

TEST_F(Widgets, ButtonFaces) {
    FELAYOUTSTRUCT *ok = node("OK");
    for (int state : {2, 3, 1, 0}) {
        FE_SetButtonState(ok, state);
        EXPECT_EQ(ok->value, state);
        EXPECT_EQ(FE_GetButtonState(ok), state);
        int shown = 0;
        // A face with a value below 0 is hidden. Counting the others proves that the previous face
        // went away when the new one came up.
        for (FELAYOUTSTRUCT *f = ok->child; f; f = f->sibling) shown += f->value >= 0;
        EXPECT_EQ(shown, 1) << "state " << state;
    }
    EXPECT_EQ(FE_GetButtonState(nullptr), -1);

    FE_SetButtonLabel(ok, "Play");
    // Each face has its own text buffer, so the label must reach them all or it would change with
    // the button's state.
    for (FELAYOUTSTRUCT *f = ok->child; f; f = f->sibling) EXPECT_STREQ(f->textBuf, "Play");

    // A hidden button comes back with its normal face.
    FE_SetButtonState(ok, 2);
    FE_HideNode(ok);
    FE_ShowNode(ok);
    EXPECT_EQ(FE_GetButtonState(ok), 0);
}

TEST_F(Widgets, ScrollBarPositions) {
    FELAYOUTSTRUCT *bar = node("VBAR");
    FELAYOUTSTRUCT *slider = node("SB_SLIDER");
    // The rows run in order on the same bar, so a refused position expects what the row before it
    // left: 5 without wrap still reads 3.
    const struct {
        int set, value, sliderY;
        bool wrap;
    } cases[] = {
        {0, 0, 24, false},  {4, 4, 104, false}, {1, 1, 44, false},
        {3, 3, 84, false},  {5, 3, 84, false}, // past the end without wrap: nothing changes
        {-1, 3, 84, false},                    // nor before the start
        {5, 0, 24, true},                      // with wrap: to the start
        {-1, 4, 104, true},                    // and to the end
    };
    for (const auto &c : cases) {
        bar->wrap = c.wrap;
        FE_SetScrollBarPos(bar, c.set, 0);
        EXPECT_EQ(bar->value, c.value) << "set " << c.set << (c.wrap ? " wrap" : "");
        // The slider of height 20 travels 80 in a track of 100 that starts at 24. Five positions
        // make four steps of 20, so position 3 lies at 24 + 3 * 20 = 84.
        EXPECT_EQ(slider->y, c.sliderY) << "set " << c.set;
    }
    // The linked picture list follows the bar.
    node("LIST")->value = 0;
    // The last row above left wrap on.
    bar->wrap = 0;
    FE_SetScrollBarPos(bar, 2, 0);
    EXPECT_EQ(node("LIST")->value, 2);
}

TEST_F(Widgets, ScrollBarStepsSoundAndFlashTheArrow) {
    FELAYOUTSTRUCT *bar = node("VBAR");
    // With 1 as the last argument a move also sounds and flashes an arrow: SB_DOWN when the
    // position grows, SB_UP when it shrinks.
    FE_SetScrollBarPos(bar, 2, 1);
    EXPECT_EQ(sounds(), (std::vector<int>{FE_SND_STEP}));
    EXPECT_EQ(FE_GetButtonState(node("SB_DOWN")), 1);
    // The second child is the face of state 1, and it carries the length of the flash.
    EXPECT_EQ(node("SB_DOWN")->child->sibling->faceDuration, 20);
    FE_SetScrollBarPos(bar, 1, 1);
    EXPECT_EQ(FE_GetButtonState(node("SB_UP")), 1);
    // No step sound while a game runs.
    FE_settings.byte(FE_INGAME) = 1;
    FE_SetScrollBarPos(bar, 0, 1);
    // Both sounds are from the earlier moves to 2 and to 1.
    EXPECT_EQ(sounds().size(), 2u);
    // By name: a count and a position; the range alone leaves the position.
    FE_settings.byte(FE_INGAME) = 0;
    // Position 8 is valid only under the new count of 9; the old count of 5 ends at 4.
    FE_SetScrollBar("VBAR", 9, 8);
    EXPECT_EQ(FE_GetScrollBarCount("VBAR"), 9);
    EXPECT_EQ(FE_GetScrollBarValue("VBAR"), 8);
    // A count of 0 is not taken, so the bar keeps 9.
    FE_SetScrollBarRangeByName("VBAR", 0);
    EXPECT_EQ(FE_GetScrollBarCount("VBAR"), 9);
    EXPECT_EQ(FE_GetScrollBarValue("NOSUCH"), -1);
}

TEST_F(Widgets, PictureListFrames) {
    FELAYOUTSTRUCT *list = node("LIST");
    FE_SetShapeListFrame(list, 4);
    EXPECT_EQ(list->value, 4);
    FE_SetShapeListFrame(list, 5); // past count: ignored
    EXPECT_EQ(list->value, 4);
    FE_StepShapeListFrame(list, 1); // stops at the end
    EXPECT_EQ(list->value, 4);
    FE_SetShapeListFrame(list, 0);
    // Stepping back from frame 0 must not reach -1, the value of a hidden node.
    FE_StepShapeListFrame(list, -1);
    EXPECT_EQ(list->value, 0);
}

TEST_F(Widgets, TimedGroupChild) {
    FELAYOUTSTRUCT *ok = node("OK");
    // The index picks the child to show and becomes the group's value; the duration goes to that
    // child, and the first one is hidden.
    FE_SelectGroupChild(ok, 1, 20);
    EXPECT_EQ(ok->value, 1);
    EXPECT_EQ(FE_GetButtonState(ok), 1);
    EXPECT_EQ(ok->child->value, -1);
    EXPECT_EQ(ok->child->sibling->faceDuration, 20);
    // A chosen radio button ignores it.
    ok->radio = 1;
    FE_SelectGroupChild(ok, 2, 0);
    EXPECT_EQ(ok->value, 1);
}

TEST_F(Widgets, Spinner) {
    FE_SpinnerDef spin{"LEFT", "RIGHT", "VALUE", 1, 1, 3, nullptr, {"one", "two", "three"}};
    // Binding hooks up the arrows and shows the text of the current value at once. Texts count
    // from the minimum, so value 1 shows the first.
    ASSERT_EQ(FE_BindSpinners(&spin, 1), 1);
    EXPECT_STREQ(node("VALUE")->text, "one");
    // At the minimum the left arrow does nothing and is silent.
    node("LEFT")->onPress(node("LEFT"));
    EXPECT_EQ(spin.value, 1);
    EXPECT_TRUE(sounds().empty());
    node("RIGHT")->onPress(node("RIGHT"));
    node("RIGHT")->onPress(node("RIGHT"));
    // The third press finds the spinner at its maximum of 3 and is silent, hence two sounds for
    // three presses.
    node("RIGHT")->onPress(node("RIGHT"));
    EXPECT_EQ(spin.value, 3);
    EXPECT_STREQ(node("VALUE")->text, "three");
    EXPECT_EQ(sounds(), (std::vector<int>{FE_SND_SPIN, FE_SND_SPIN}));
    FE_SetSpinnerValue(&spin, 7); // outside: ignored
    EXPECT_EQ(spin.value, 3);
    FE_SetSpinnerValue(&spin, 2);
    EXPECT_STREQ(node("VALUE")->text, "two");

    // A range needing more than 25 texts is refused.
    FE_SpinnerDef wide{"LEFT", "RIGHT", "VALUE", 0, 0, 25, nullptr, {}};
    // The range 0 to 25 has 26 values, one too many.
    EXPECT_EQ(FE_BindSpinners(&wide, 1), 0);
}

TEST_F(Widgets, RadioGroup) {
    // The starting value 20 is the second button's, so R2 begins chosen. The third name has no
    // node: its button stays null and the binding still succeeds.
    FE_RadioGroup group{3, 20, {10, 20, 30}, {"R1", "R2", "NOSUCH"}, {}};
    ASSERT_EQ(FE_BindRadioGroup(&group), 1);
    EXPECT_EQ(group.buttons[2], nullptr);
    EXPECT_EQ(FE_GetButtonState(node("R1")), 0);
    EXPECT_EQ(FE_GetButtonState(node("R2")), 1);
    // A press takes over the button's value, here 10, and releases the button chosen before; the
    // single sound shows that binding itself made none.
    node("R1")->onPress(node("R1"));
    EXPECT_EQ(group.value, 10);
    EXPECT_EQ(FE_GetButtonState(node("R1")), 1);
    EXPECT_EQ(FE_GetButtonState(node("R2")), 0);
    EXPECT_EQ(sounds(), (std::vector<int>{FE_SND_ACCEPT}));

    FE_RadioGroup tooMany{11, 0, {}, {}, {}};
    EXPECT_EQ(FE_BindRadioGroup(&tooMany), 0);
}

} // namespace
