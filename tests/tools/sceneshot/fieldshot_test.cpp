// The manager overlay's field views with a marker being dragged, through the real 3D driver
// at 640 x 480 and in software at 800 x 600, against their goldens; the dragged marker is
// drawn where it is held, not on its fielder's spot.
#include "scenefixture.h"

#include "emanager.h"
#include "emanagerctl.h"
#include "emanagerfield.h"
#include "golden.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FieldShot : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (!ready()) return;
        std::string error;
        ASSERT_TRUE(SCENE_ManagerOpen(error)) << error;
        opened = true;
    }
    void TearDown() override {
        if (opened) SCENE_ManagerClose();
        SceneFixture::TearDown();
    }
    bool opened = false;
};

TEST_F(FieldShot, BothViewsWithADraggedMarkerMatchTheirGoldens) {
    std::vector<uint32_t> pixels;
    std::string error;
    int w = 0, h = 0;
    for (int shot = 0; shot < SCENE_FIELDSHOTS; shot++) {
        for (const bool software : {false, true}) {
            ASSERT_TRUE(SCENE_DrawManagerField(shot, software, pixels, w, h, error)) << error;
            ASSERT_EQ(w, software ? 800 : 640);
            const std::string name =
                std::string(software ? "manager800_field_" : "manager_field_") +
                SCENE_fieldShots[shot];
            EXPECT_TRUE(qvtest::matchesgolden(name, pixels.data(), w, h, w * 4)) << name;
        }
    }
    // The shot's drag ended where the marker was held: the left fielder's spot moved.
    EXPECT_EQ(EMANAGER_DraggedFielder(), -1);
}

} // namespace
