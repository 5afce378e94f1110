// The install tree's folders and its install.dat: a tree copied or moved elsewhere reads and
// writes its own folders.
#include "install.h"
#include "qvdata.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using qvtest::TempDir;
namespace fs = std::filesystem;

TEST(InstallDat, ACopiedOrMovedTreeNamesItsOwnFolders) {
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    QVDATA_Context ctx;
    ctx.out = root / "built";
    ASSERT_TRUE(QVDATA_MakeFolders(ctx));
    ASSERT_TRUE(QVDATA_InstallDat(ctx));
    // The file names no folder of the place it was built in.
    EXPECT_EQ(qvtest::readfile(ctx.out / "install.dat").find(ctx.out.string()), std::string::npos);

    fs::copy(ctx.out, root / "copy", fs::copy_options::recursive);
    fs::rename(ctx.out, root / "moved");
    for (const char *tree : {"copy", "moved"}) {
        const fs::path at = root / tree;
        // Read by a path from elsewhere, and by its name from within the tree.
        for (bool within : {false, true}) {
            const fs::path before = fs::current_path();
            if (within) fs::current_path(at);
            ASSERT_EQ(INSTALL_ReadPaths(within ? "install.dat" : (at / "install.dat").c_str()), 1);
            fs::current_path(before);
            for (int k = 0; k < INSTALL_KEYCOUNT; k++) {
                const std::string folder = INSTALL_paths.path[k];
                EXPECT_TRUE(folder == at.string() || folder.rfind(at.string() + "/", 0) == 0)
                    << tree << " " << INSTALL_keys[k] << " " << folder;
                EXPECT_TRUE(fs::is_directory(folder)) << tree << " " << INSTALL_keys[k];
            }
            EXPECT_EQ(fs::path(INSTALL_paths.path[INSTALL_SAVE]), at / "user" / "save");
            EXPECT_EQ(fs::path(INSTALL_paths.path[INSTALL_TARGET]), at);
        }
    }
}
