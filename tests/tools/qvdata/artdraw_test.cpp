// Picture recipes: the drawing commands' pixels, the loops over words, numbers, clubs and
// players, the faults a recipe can have, and a recipe's bank read back by the bank readers.
#include "artdraw.h"
#include "big.h"
#include "fatal.h"
#include "loadfile.h"
#include "laycheck.h"
#include "mem.h"
#include "shape.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Runs recipe text through ART_Draw against the source tree's data folder and checks the outcome
// on three levels: the pixels and palettes in the returned ART_Recipe, the wording of the error,
// and the bank or archive written from it and loaded again. The heap is set up once for the suite,
// since the loading tests allocate from it, while each test draws into its own ART_Recipe. The
// current archive set with setbig is shared state that this fixture does not restore, so a test
// that sets it must clear it.
class Recipe : public ::testing::Test {
  protected:
    // The heap outlives a single suite, so it is created only when nothing in this process has
    // done so before.
    static void SetUpTestSuite() {
        if (!ramheapexists()) initram();
    }
    void SetUp() override { fatalreports.store(0); }
    bool draw(const std::string &text, ART_Recipe &r, std::string &error) {
        return ART_Draw(QV_SOURCE_DIR "/data", "t.art", text, players, r, error);
    }
    // Four players on purpose: "for players 2" takes fewer than there are, and "for players 5" has
    // to fail with the count of 4.
    std::vector<std::pair<std::string, std::string>> players = {
        {"Abel", "Marrow"}, {"Bo", "Tullby"}, {"Cal", "Renn"}, {"Dax", "Holl"}};
};

// Row by row, with no bounds check. It works only on pictures that keep argb; an 8-bit picture has
// that vector empty and must be read through index and palette.
uint32_t at(const QVDATA_Picture &p, int x, int y) {
    return p.argb[size_t(y) * size_t(p.width) + size_t(x)];
}

} // namespace

// The picture is 4 wide and the index runs row by row, so index[0] to index[3] are the top row,
// one pixel from each of the four boxes.
TEST_F(Recipe, EightBitPicturesShareOnePaletteWithRoomForTheTextColours) {
    ART_Recipe r;
    std::string error;
    ASSERT_TRUE(draw("bank t.fsh\n"
                     "picture A 4 2 depth=8\n"
                     "  box 0 0 1 2 fill=255,0,0\n"
                     "  box 1 0 1 2 fill=0,0,0\n"
                     "  box 2 0 1 2 fill=128,128,128\n"
                     "  box 3 0 1 1 fill=0,0,255,100\n"
                     "picture B 1 1 depth=8\n"
                     "  fill white\n",
                     r, error))
        << error;
    ASSERT_EQ(r.pictures.size(), 2u);
    const QVDATA_Picture &a = r.pictures[0];
    EXPECT_EQ(a.type, 0x7B);
    EXPECT_TRUE(a.argb.empty());
    ASSERT_EQ(a.index.size(), 8u);
    ASSERT_EQ(a.palette.size(), 256u);
    EXPECT_EQ(a.palette, r.pictures[1].palette) << "one palette for every picture";
    EXPECT_EQ(a.palette[a.index[0]], 0xFFFF0000u) << "red is in the cube";
    EXPECT_EQ(a.palette[a.index[1]], 0xFF000000u);
    // Grey 128 need not be in the palette exactly, so the nearest entry may be off by up to 6, but
    // its green and blue must stay equal or the grey would be tinted.
    const uint32_t grey = a.palette[a.index[2]];
    EXPECT_NEAR(int(grey & 255), 128, 6) << std::hex << grey;
    EXPECT_EQ(grey & 255, (grey >> 8) & 255);
    // The box has alpha 100, below the halfway mark of 128, so its pixel becomes index 255, the
    // one clear entry, instead of a blue.
    EXPECT_EQ(a.index[3], 255) << "less than half opaque is clear";
    EXPECT_EQ(a.palette[255] >> 24, 0u);
    // Indexes from ART_PICTURECOLOURS up to 254 must stay unused by pictures; they are the room
    // kept for the text colours.
    for (uint8_t i : a.index) EXPECT_TRUE(i < ART_PICTURECOLOURS || i == 255) << int(i);
}

TEST_F(Recipe, DrawsItsPictures) {
    ART_Recipe r;
    std::string error;
    ASSERT_TRUE(draw("bank t.fsh\n"
                     "picture FILL 10 10\n"
                     "  fill red\n"
                     "  box 2 2 4 4 fill=white\n"
                     "  box 7 0 3 3 fill=0,0,255,128\n"
                     "picture GRAD 4 20 depth=16\n"
                     "  vgradient 0 0 4 20 white black\n"
                     "picture DOT 21 21\n"
                     "  circle 10 10 5 fill=gold\n"
                     "  polygon 0,20 4,20 0,16 fill=1F4E79\n"
                     "picture TEXT 60 20\n"
                     "  text 0 0 60 20 \"Ab\" face=DejaVuSans-Bold.ttf size=14 colour=white\n"
                     "picture BEV 20 20\n"
                     "  bevel 0 0 20 20 4 fill=grey\n",
                     r, error))
        << error;
    EXPECT_EQ(r.bank, "t.fsh");
    ASSERT_EQ(r.pictures.size(), 5u);
    const QVDATA_Picture &fill = r.pictures[0];
    EXPECT_EQ(fill.name, "FILL");
    EXPECT_EQ(fill.type, 0x7D);
    EXPECT_EQ(at(fill, 0, 9), 0xFFB41E1Eu) << "red of palette.txt";
    EXPECT_EQ(at(fill, 3, 3), 0xFFFFFFFFu);
    // Half-transparent blue over red: straight colours, as the shapes keep them.
    const uint32_t blend = at(fill, 8, 1);
    EXPECT_EQ(blend >> 24, 0xFFu);
    // Alpha 128 of blue over red 180,30,30: red is 180 * 127/255, about 90, and blue is 255 *
    // 128/255 + 30 * 127/255, about 143. The margin of 2 allows for rounding.
    EXPECT_NEAR(int((blend >> 16) & 255), 90, 2);
    EXPECT_NEAR(int(blend & 255), 143, 2);

    const QVDATA_Picture &grad = r.pictures[1];
    EXPECT_EQ(grad.type, 0x78);
    // From 255 to 0 over 20 rows is about 13 a row, so the first and last rows may each be one
    // step short of the pure colour and still pass.
    EXPECT_GT(at(grad, 0, 0) & 255, 240u);
    EXPECT_LT(at(grad, 0, 19) & 255, 15u);

    const QVDATA_Picture &dot = r.pictures[2];
    EXPECT_EQ(at(dot, 0, 0) >> 24, 0u) << "undrawn pixels stay transparent";
    EXPECT_EQ(at(dot, 10, 10), 0xFFE6BE3Cu);
    // With the points taken as pixel corners, the slanted edge runs along y = x + 16. Pixel 1,19
    // has its right side at x = 2, where the edge is at y = 18, so it is wholly covered and shows
    // the exact colour, not a blended edge.
    EXPECT_EQ(at(dot, 1, 19), 0xFF1F4E79u);

    const QVDATA_Picture &text = r.pictures[3];
    // The starting values lie outside the 60-pixel picture, so the first lit pixel replaces both.
    int lit = 0, minx = 99, maxx = -1;
    for (int y = 0; y < text.height; y++)
        for (int x = 0; x < text.width; x++)
            if (at(text, x, y) >> 24 > 128) {
                lit++;
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
            }
    EXPECT_GT(lit, 30);
    EXPECT_NEAR((minx + maxx) / 2, 30, 3) << "centred";

    const QVDATA_Picture &bev = r.pictures[4];
    // The bevel is 4 wide: column 1 lies in the left edge, column 18 in the right one, and 10,10
    // in the flat middle. Comparing one channel is enough for a grey.
    EXPECT_GT(at(bev, 1, 10) & 255, at(bev, 10, 10) & 255) << "light left edge";
    EXPECT_LT(at(bev, 18, 10) & 255, at(bev, 10, 10) & 255) << "dark right edge";
}

TEST_F(Recipe, LoopsNamePictures) {
    ART_Recipe r;
    std::string error;
    ASSERT_TRUE(draw("bank t.fsh\n"
                     "set W = 3\n"
                     "for I = 1 .. 2\n"
                     "  picture N$I {$I*$W} 2\n"
                     "    fill white\n"
                     "for S in a:red b:green\n"
                     "  picture W$S1 1 1\n"
                     "    fill $S2\n"
                     "for clubs\n"
                     "  picture C$ID 2 2\n"
                     "    fill $PRIMARY\n"
                     "for players 2\n"
                     "  picture P$NUMBER 80 20\n"
                     "    text 0 0 80 20 \"$FIRST $LAST\"\n",
                     r, error))
        << error;
    // The pictures stand in the order the loops draw them: N1 and N2 at 0 and 1, Wa and Wb at 2
    // and 3, C0 to C29 at 4 to 33, P0 and P1 at 34 and 35. The indexes below rest on this.
    ASSERT_EQ(r.pictures.size(), 2u + 2u + 30u + 2u);
    EXPECT_EQ(r.pictures[1].name, "N2");
    // {$I*$W} is worked out in each round: 2 * 3 = 6 for N2.
    EXPECT_EQ(r.pictures[1].width, 6);
    // A colon splits a loop word into parts, so "b:green" gives b as $S1 for the name and green as
    // $S2 for the fill.
    EXPECT_EQ(r.pictures[3].name, "Wb");
    EXPECT_EQ(at(r.pictures[3], 0, 0), 0xFF1E783Cu);
    EXPECT_EQ(r.pictures[4].name, "C0");
    EXPECT_EQ(at(r.pictures[4], 0, 0), 0xFF1F4E79u) << "the first club's primary colour";
    EXPECT_EQ(r.pictures[33].name, "C29");
    EXPECT_EQ(r.pictures[35].name, "P1");
}

TEST_F(Recipe, FaultsNameTheirLine) {
    // Each message is only a piece of the expected error. Cases that start with "t.art:N:" also
    // pin the line number; the others check the wording alone.
    const struct {
        const char *text, *message;
    } cases[] = {
        {"picture A 1 1\n  fill red\n", "names no bank"},
        {"bank t.fsh\n", "draws no picture"},
        {"bank t.fsh\npicture A 1 1\n  paint red\n", "t.art:3: 'paint' is no drawing command"},
        {"bank t.fsh\npicture A 1 1\n  fill mauve\n", "t.art:3: 'mauve' is no colour"},
        {"bank t.fsh\npicture LONGER 1 1\n  fill red\n", "t.art:2: a picture name has 1 to 4"},
        {"bank t.fsh\npicture A 1 1\n  fill red\npicture A 1 1\n  fill red\n", "drawn twice"},
        {"bank t.fsh\npicture A 0 1\n  fill red\n", "1 to 1024 pixels"},
        {"bank t.fsh\npicture A 1 1 depth=24\n  fill red\n", "depth is 32, 16 or 8"},
        {"bank t.fsh\nfill red\n", "t.art:2: drawing lines stand below a picture line"},
        {"bank t.fsh\npicture A 1 1\n  box 0 0 1\n", "box takes 4 values"},
        {"bank t.fsh\npicture A 1 1\n  box 0 0 1 1\n", "neither fill= nor line= given"},
        {"bank t.fsh\npicture A 9 9\n  text 0 0 9 9 \"x\" face=Nope.ttf\n",
         "no DejaVu face Nope.ttf"},
        {"bank t.fsh\nfor players 5\n  picture A 1 1\n    fill red\n",
         "the player file holds 4 players"},
        {"bank t.fsh\npicture A 1 1\n  fill $NONE\n", "no variable or parameter $NONE"},
        {"bank t.fsh\nfor I = 0 .. 20000\n  set X = 1\n", "more than 10000 rounds"},
        {"bank t.fsh\npicture A 9 9\n  park 3 0 0 9 9\n", "t.art:3: park takes a park number"},
        {"bank t.fsh\nfor parks\n  picture P$PARK 9 9\n    park 33 0 0 9 9\n", "park takes a park number"},
        {"bank t.fsh\npicture A 1 1 x=2048\n  fill red\n", "x= is a whole number of -2048 to 2047"},
        {"bank t.fsh\npicture A 1 1 y=1.5\n  fill red\n", "y= is a whole number"},
        {"bank t.fsh\nmirror fA A\npicture A 1 1\n  fill red\n", "t.art:2: mirror of A, which no picture line above"},
        {"bank t.fsh\npicture A 1 1\n  fill red\nmirror A A\n", "t.art:4: picture A is drawn twice"},
        {"bank t.fsh\npicture A 1 1\n  fill red\nmirror fA\n", "a mirror line is: mirror NAME SOURCE"},
        {"bank t.fsh\npicture A 1 1\n  mirror fA A\n", "t.art:3: a mirror line stands beside the picture lines"},
        {"archive t.big\npicture A 1 1\n  fill red\n", "t.art:1: an archive line is: archive NAME.big PICTURE"},
        {"archive t.big shape\npicture A 1 1\n  fill red\n", "PICTURE (four characters)"},
        {"archive t.fsh shap\npicture A 1 1\n  fill red\n", "names no bank NAME.fsh or archive NAME.big"},
        {"bank t.fsh\narchive t.big shap\npicture A 1 1\n  fill red\n", "both a bank and an archive"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A new recipe and error for each case, so that a message left by the case before cannot
        // match.
        ART_Recipe r;
        std::string error;
        EXPECT_FALSE(draw(c.text, r, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The parks' photos share one scale: a deeper centre field reaches higher up the picture.
// A hardpan park has no grass on its infield.
TEST_F(Recipe, ParkPhotosAreDrawnToOneScaleFromTheirSources) {
    ART_Recipe r;
    std::string error;
    ASSERT_TRUE(draw("bank t.fsh\nfor parks\n  picture P$PARK 160 90\n    fill black\n"
                     "    park $PARK 0 0 160 90\n",
                     r, error))
        << error;
    ASSERT_EQ(r.pictures.size(), 33u);
    EXPECT_EQ(r.pictures[31].name, "P31");
    // The first row of fair grass down the middle of the picture.
    const auto grassTop = [](const QVDATA_Picture &p) {
        // Scans downwards, so a smaller result means grass higher up the picture. The test asks
        // for green over 110 and more than 40 above both red and blue, which passes over greys,
        // earth colours and very dark greens.
        for (int y = 0; y < p.height; y++) {
            const uint32_t c = at(p, p.width / 2, y);
            const int red = int(c >> 16 & 255), green = int(c >> 8 & 255), blue = int(c & 255);
            if (green > 110 && green > red + 40 && green > blue + 40) return y;
        }
        return -1;
    };
    const int deep = grassTop(r.pictures[15]), shallow = grassTop(r.pictures[16]); // 420 ft, 399 ft
    // Rules out both -1, no grass found, and 0, grass at the very top. A shallow result of -1
    // would fail the next comparison, as deep + 2 is then above it.
    ASSERT_GT(deep, 0);
    EXPECT_LT(deep + 2, shallow);
    // A point low in the middle of the picture, on the infield. More red than green there means
    // bare earth.
    const uint32_t infield = at(r.pictures[31], 80, 70);
    EXPECT_GT(int(infield >> 16 & 255), int(infield >> 8 & 255)) << std::hex << infield;
}

// A picture may carry the place it is drawn at, and a mirror image keeps it; both read back
// through the bank readers with their positions and reversed rows.
TEST_F(Recipe, PicturesKeepTheirOwnPositionAndMirrorImagesTheirRowsReversed) {
    ART_Recipe r;
    std::string error;
    // The name is quoted to keep its trailing space, which counts as its fourth character. The
    // mirror line gives no position, so -5,37 can only come from its source.
    ASSERT_TRUE(draw("bank t.fsh\n"
                     "picture \"AAA \" 3 2 depth=16 x=-5 y=37\n"
                     "  fill black\n"
                     "  box 0 0 1 2 fill=255,0,0\n"
                     "mirror fAAA \"AAA \"\n"
                     "picture N 2 2 x=2047 y=-2048\n"
                     "  fill white\n",
                     r, error))
        << error;
    ASSERT_EQ(r.pictures.size(), 3u);
    const QVDATA_Picture &plain = r.pictures[0], &mirrored = r.pictures[1];
    EXPECT_EQ(plain.name, "AAA ");
    EXPECT_EQ(mirrored.name, "fAAA");
    // In a picture 3 wide, column x of the mirror image is column 2 - x of the source: the red
    // column 0 ends up at column 2.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) EXPECT_EQ(at(mirrored, x, y), at(plain, 2 - x, y)) << x << "," << y;
    // The loop above would also pass on two plain black pictures; this shows that the red box was
    // drawn and did move.
    EXPECT_EQ(at(mirrored, 2, 0), 0xFFFF0000u);

    qvtest::TempDir dir;
    ASSERT_TRUE(QVDATA_WriteShapeBank(dir / r.bank, r.pictures));
    const std::string bytes = qvtest::readfile(dir / r.bank);
    const struct {
        const char *name;
        int x, y;
    } placed[] = {{"AAA ", -5, 37}, {"fAAA", -5, 37}, {"N", 2047, -2048}};
    // 2047 and -2048 are the ends of the range a recipe accepts, and the negative values show that
    // the sign survives the bank.
    for (const auto &p : placed) {
        const SHAPEHEADER *s = getshapenamein(bytes.data(), int32_t(bytes.size()), p.name);
        ASSERT_NE(s, nullptr) << p.name;
        EXPECT_EQ(shapeposx(s), p.x) << p.name;
        EXPECT_EQ(shapeposy(s), p.y) << p.name;
    }
}

// The lit columns of a picture's rows y0..y1-1: the leftmost and rightmost.
static std::pair<int, int> litspan(const QVDATA_Picture &p, int y0, int y1) {
    int minx = p.width, maxx = -1;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < p.width; x++)
            if (at(p, x, y) >> 24 > 128) {
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
            }
    return {minx, maxx};
}

// fit= sets words wider than its width smaller, centred as before; narrower words keep
// their size.
TEST_F(Recipe, TextFitsTheWidthItIsGiven) {
    ART_Recipe r;
    std::string error;
    ASSERT_TRUE(draw("bank t.fsh\n"
                     "picture WIDE 200 30\n"
                     "  text 0 0 200 30 \"Prospectors\" face=DejaVuSans-Bold.ttf size=20\n"
                     "picture FIT 200 30\n"
                     "  text 0 0 200 30 \"Prospectors\" face=DejaVuSans-Bold.ttf size=20 fit=90\n"
                     "picture SHRT 200 30\n"
                     "  text 0 0 200 30 \"Rooks\" face=DejaVuSans-Bold.ttf size=20\n"
                     "picture SHRF 200 30\n"
                     "  text 0 0 200 30 \"Rooks\" face=DejaVuSans-Bold.ttf size=20 fit=90\n",
                     r, error))
        << error;
    ASSERT_EQ(r.pictures.size(), 4u);
    const auto wide = litspan(r.pictures[0], 0, 30), fit = litspan(r.pictures[1], 0, 30);
    // The words must be wider than 90 without fit=, or the checks on the fitted picture would
    // prove nothing.
    EXPECT_GT(wide.second - wide.first + 1, 90);
    EXPECT_LE(fit.second - fit.first + 1, 90);
    // The lower bound keeps the words from being shrunk more than needed, and it also fails if
    // nothing was drawn.
    EXPECT_GE(fit.second - fit.first + 1, 84) << "as wide as it may be";
    EXPECT_NEAR((fit.first + fit.second) / 2, 100, 2) << "centred";
    // Compares every pixel, so a fit= that is wide enough must change neither the size nor the
    // placing.
    EXPECT_EQ(r.pictures[2].argb, r.pictures[3].argb) << "narrower words are left alone";
    EXPECT_FALSE(draw("bank t.fsh\npicture A 9 9\n  text 0 0 9 9 \"x\" fit=0\n", r, error));
    EXPECT_NE(error.find("t.art:3: fit is a width in pixels"), std::string::npos) << error;
}

// Each club's nickname in the name pictures stays on the 122-pixel plates the playoff pick
// puts under them (the picture centred on the plate).
TEST_F(Recipe, ClubNicknamesFitThePlayoffPicksPlates) {
    ART_Recipe r;
    std::string error;
    ASSERT_TRUE(draw(qvtest::readfile(QV_SOURCE_DIR "/data/frontend/art/teamnamn.art"), r, error))
        << error;
    int clubs = 0;
    for (const QVDATA_Picture &p : r.pictures) {
        // Keeps N0 to N29. The length is tested before std::stoi, which throws on an empty string;
        // a picture named N plus something other than a number would make it throw too.
        if (p.name[0] != 'N' || p.name.size() < 2 || std::stoi(p.name.substr(1)) >= 30) continue;
        clubs++;
        const auto [left, right] = litspan(p, 20, p.height);
        // With the picture's middle at column 100, a 122-pixel plate covers columns 39 to 160,
        // both included, hence 61 to the left and 60 to the right.
        EXPECT_GE(left, 100 - 61) << p.name;
        EXPECT_LE(right, 100 + 60) << p.name;
    }
    // Without this count, renamed pictures would all be skipped and the test would pass having
    // measured nothing.
    EXPECT_EQ(clubs, 30);
}

TEST_F(Recipe, ShippedRecipesWriteBanksTheReadersTake) {
    qvtest::TempDir dir;
    int recipes = 0;
    for (const auto &e : fs::directory_iterator(QV_SOURCE_DIR "/data/frontend/art")) {
        if (e.path().extension() != ".art") continue;
        SCOPED_TRACE(e.path().string());
        recipes++;
        ART_Recipe r;
        std::string error;
        ASSERT_TRUE(draw(qvtest::readfile(e.path()), r, error)) << error;
        // An archive recipe has no bank name to write to, so it is only written here; its contents
        // are read back in the archive test below.
        if (!r.archive.empty()) {
            ASSERT_TRUE(ART_WriteArchive(dir / r.archive, r));
            continue;
        }
        ASSERT_TRUE(QVDATA_WriteShapeBank(dir / r.bank, r.pictures));
        LAYCHECK_Bank bank;
        ASSERT_TRUE(LAYCHECK_ReadBank(qvtest::readfile(dir / r.bank), bank));
        // Must stop the test on a mismatch, because the loop below uses the bank's index on the
        // recipe's pictures. It also proves that the order is kept.
        ASSERT_EQ(bank.names.size(), r.pictures.size());
        for (size_t i = 0; i < bank.names.size(); i++) EXPECT_EQ(bank.names[i], r.pictures[i].name);
    }
    // Guards against an empty or moved folder, where the loop would check nothing. Archive recipes
    // count as well.
    EXPECT_GE(recipes, 5);
}

// An archive recipe: every picture in a bank of its own named after it, found through the
// archive as a screen loads it, under the one picture name the recipe gives.
TEST_F(Recipe, ArchiveRecipesPutEachPictureInABankOfItsOwn) {
    ART_Recipe r;
    std::string error;
    // The twelve pictures have widths 2 to 13, so the width alone tells which picture a loaded
    // bank holds.
    ASSERT_TRUE(draw("archive t.big shap\n"
                     "for I = 0 .. 11\n"
                     "  picture $I {2+$I} 3 depth=16\n"
                     "    fill {10*$I},0,0\n",
                     r, error))
        << error;
    EXPECT_TRUE(r.bank.empty());
    qvtest::TempDir dir;
    ASSERT_TRUE(ART_WriteArchive(dir / "t.big", r));
    // The lookups that follow go through this current archive: the loader finds no "0.fsh" on disk
    // and falls back to the entry of that name.
    setbig((dir / "t.big").c_str());
    for (int i : {0, 7, 11}) {
        const std::string file = std::to_string(i) + ".fsh";
        void *bank = loadfilequiet(file.c_str(), 0);
        ASSERT_NE(bank, nullptr) << file;
        const SHAPEHEADER *s = getshapename(bank, "shap");
        ASSERT_NE(s, nullptr) << file;
        EXPECT_EQ(s->width, 2 + i) << file;
        // The picture's own name, such as "7", names only the file; inside the bank the picture is
        // found as "shap" alone.
        EXPECT_EQ(getshapename(bank, r.pictures[size_t(i)].name.c_str()), nullptr) << file;
        releasememadr(bank);
    }
    // One past the last round, I = 11, so no such entry exists.
    EXPECT_EQ(loadfilequiet("12.fsh", 0), nullptr);
    // The current archive is global and its file goes away with dir, so it is cleared before later
    // tests load anything.
    setbig(nullptr);
}
